/*
 * Tests the text-building helpers behind the console's insert actions and the drag-source tagging
 * without creating any widgets. PanelInsertText::table and fields choose between a full statement
 * start and the bare name, depending on whether the editor already holds text. condition turns a
 * field, its type and a cell value into a "name=value" term. ConsoleDrag::mimeData and sourceOf
 * are checked as a round trip for every drag source, and also with foreign and missing data.
 */
#include "console/ConsoleDragSource.h"
#include "console/PanelInsertText.h"

#include <QDate>
#include <QDateTime>
#include <QMimeData>
#include <QTest>

#include <memory>

// What the console's side lists and result grid put into the editor, without
// the widgets: table and field names with their prefixes, and the condition
// made of a result cell; and the drag data that names a drag's source.

class TestPanelInsertText : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void fields_data();
    void fields();
    void condition_data();
    void condition();
    void dragDataNamesItsSource();
};

void TestPanelInsertText::table_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("expected");

    // The third argument of table() is the prefix; it goes in front only when the editor has no
    // text of its own.
    QTest::newRow("empty editor gets the prefix") << QStringLiteral("Kunden") << QString()
                                                  << QStringLiteral("select * from Kunden");
    // Spaces, tabs and line breaks alone still count as an empty editor, so the prefix is added.
    QTest::newRow("blanks and line breaks count as empty")
        << QStringLiteral("Kunden") << QStringLiteral(" \r\n\t ") << QStringLiteral("select * from Kunden");
    QTest::newRow("text in the editor: the name alone")
        << QStringLiteral("Kunden") << QStringLiteral("select * from ") << QStringLiteral("Kunden");
    // An empty table name yields an empty result, even into an empty editor, rather than the bare
    // prefix.
    QTest::newRow("no focused table: nothing") << QString() << QString() << QString();
}

void TestPanelInsertText::table()
{
    QFETCH(QString, value);
    QFETCH(QString, editor);
    QFETCH(QString, expected);
    QCOMPARE(PanelInsertText::table(value, editor, QStringLiteral("select * from ")), expected);
}

void TestPanelInsertText::fields_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("expected");

    // Into an empty editor, fields() supplies its own "Select ", qualifies each name with the
    // table and joins them with ", ".
    QTest::newRow("two fields with the table into an empty editor")
        << QStringList{QStringLiteral("Name"), QStringLiteral("Ort")} << QStringLiteral("Kunden") << QString()
        << QStringLiteral("Select Kunden.Name, Kunden.Ort");
    QTest::newRow("star with the table") << QStringList{QStringLiteral("*")} << QStringLiteral("Kunden")
                                         << QStringLiteral("x") << QStringLiteral("Kunden.*");
    QTest::newRow("star without the table") << QStringList{QStringLiteral("*")} << QString() << QStringLiteral("x")
                                            << QStringLiteral("*");
    // Unlike table(), where whitespace counts as empty, a single blank here is treated as text, so
    // no "Select " is added.
    QTest::newRow("a single blank in the editor is text")
        << QStringList{QStringLiteral("Name")} << QString() << QStringLiteral(" ") << QStringLiteral("Name");
    // An empty list gives an empty result even though the editor is empty and a table is known.
    QTest::newRow("no rows: nothing") << QStringList{} << QStringLiteral("Kunden") << QString() << QString();
}

void TestPanelInsertText::fields()
{
    QFETCH(QStringList, values);
    QFETCH(QString, table);
    QFETCH(QString, editor);
    QFETCH(QString, expected);
    QCOMPARE(PanelInsertText::fields(values, table, editor), expected);
}

void TestPanelInsertText::condition_data()
{
    QTest::addColumn<QString>("field");
    // The field type travels through the data table as an int and is turned back into TFieldType
    // at the call.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // Text values go in single quotes, while the integer and fixed-char rows below expect the
    // value bare.
    QTest::newRow("text is quoted") << QStringLiteral("KZ") << int(ftString) << QVariant(QStringLiteral("A"))
                                    << QStringLiteral("KZ='A'");
    QTest::newRow("integer is bare") << QStringLiteral("MENGE") << int(ftInteger) << QVariant(5)
                                     << QStringLiteral("MENGE=5");
    QTest::newRow("fixed-length character is bare")
        << QStringLiteral("KZ") << int(ftFixedChar) << QVariant(QStringLiteral("A")) << QStringLiteral("KZ=A");
    // The decimal arrives as the text "1234.50" and is copied as it is, trailing zero included.
    QTest::newRow("decimal in the server's form")
        << QStringLiteral("PREIS") << int(ftBCD) << QVariant(QStringLiteral("1234.50")) << QStringLiteral("PREIS=1234.50");
    QTest::newRow("double without a thousands separator")
        << QStringLiteral("F") << int(ftFloat) << QVariant(1234.5) << QStringLiteral("F=1234.5");
    // Dates are written as quoted yyyy-MM-dd and timestamps as quoted "yyyy-MM-dd hh:mm:ss",
    // whatever the locale.
    QTest::newRow("date in ISO form, quoted") << QStringLiteral("D") << int(ftDate) << QVariant(QDate(2024, 3, 5))
                                              << QStringLiteral("D='2024-03-05'");
    QTest::newRow("timestamp") << QStringLiteral("TS") << int(ftTimeStamp)
                               << QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)))
                               << QStringLiteral("TS='2024-03-05 07:08:09'");
    QTest::newRow("memo is quoted") << QStringLiteral("M") << int(ftMemo) << QVariant(QStringLiteral("x"))
                                    << QStringLiteral("M='x'");
    // The embedded quote is doubled, so O'Neil becomes 'O''Neil' inside the quotes.
    QTest::newRow("a quote in the value is doubled")
        << QStringLiteral("NAME") << int(ftString) << QVariant(QStringLiteral("O'Neil")) << QStringLiteral("NAME='O''Neil'");
    // A null value for a text field gives an empty quoted string, not NULL.
    QTest::newRow("null text is empty quotes") << QStringLiteral("KZ") << int(ftString) << QVariant()
                                               << QStringLiteral("KZ=''");
    QTest::newRow("field name as the result names it")
        << QStringLiteral("kunden_nr") << int(ftInteger) << QVariant(7) << QStringLiteral("kunden_nr=7");
    // Without a field name there is no condition at all, whatever the value.
    QTest::newRow("no field: nothing") << QString() << int(ftInteger) << QVariant(7) << QString();
}

void TestPanelInsertText::condition()
{
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(PanelInsertText::condition(field, TFieldType(type), value), expected);
}

void TestPanelInsertText::dragDataNamesItsSource()
{
    for (ConsoleDragSource source : {ConsoleDragSource::History, ConsoleDragSource::Tables, ConsoleDragSource::Fields,
                                     ConsoleDragSource::ResultGrid}) {
        // The test takes ownership of the QMimeData that mimeData() returns and frees it at the
        // end of each pass.
        std::unique_ptr<QMimeData> data(ConsoleDrag::mimeData(source));
        // Each of the four sources must be read back unchanged from the data made for it.
        QCOMPARE(ConsoleDrag::sourceOf(data.get()), source);
    }
    // Text from elsewhere is no drag of the console's.
    QMimeData text;
    text.setText(QStringLiteral("select 1"));
    QCOMPARE(ConsoleDrag::sourceOf(&text), ConsoleDragSource::None);
    QMimeData unknown;
    // The console's MIME type alone is not enough: a payload that names no known source still
    // gives None.
    unknown.setData(ConsoleDrag::mimeType(), "elsewhere");
    QCOMPARE(ConsoleDrag::sourceOf(&unknown), ConsoleDragSource::None);
    // A null pointer is accepted and also gives None.
    QCOMPARE(ConsoleDrag::sourceOf(nullptr), ConsoleDragSource::None);
}

// Only QtCore types are used here, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestPanelInsertText)
#include "tst_panelinserttext.moc"
