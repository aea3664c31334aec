/*
 * Checks the one-line summaries built after a table's import. The rows of line_data feed line,
 * which fills a TImportResult with the four counts and compares the text ImportLogLine returns for
 * it and a duration in seconds. Together the rows fix the format: the table name upper-cased, the
 * imported count without grouping, a bracket only when some record was refused, and the seconds.
 * linesOfAFileNotImported checks the two texts for a file that is missing or cannot be read.
 */
#include "exchange/ImportLogLine.h"

#include <QTest>

class TstImportLogLine : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void linesOfAFileNotImported();
};

void TstImportLogLine::line_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("imported");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("duplicate");
    QTest::addColumn<int>("foreign");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");

    // With all three refused counts at zero the bracket is left out entirely.
    QTest::newRow("no refused rows") << "ARTIKEL" << 120 << 0 << 0 << 0 << qint64(3)
                                     << u"ARTIKEL: 120 Sätze importiert (3 sek)"_qs;
    QTest::newRow("foreign and duplicate key, two blanks between")
        << "ARTIKEL" << 118 << 0 << 1 << 1 << qint64(3) << u"ARTIKEL: 118 Sätze importiert [FK 1  IX 1] (3 sek)"_qs;
    // The bracket lists ForeignKeyErrors as FK, DuplicateKeyErrors as IX and OtherErrors as UE, in
    // that order, each only when non-zero: foreign 1, duplicate 2, other 3 give FK 1  IX 2  UE 3.
    QTest::newRow("all three classes in their order")
        << "KUNDEN" << 5 << 3 << 2 << 1 << qint64(12) << u"KUNDEN: 5 Sätze importiert [FK 1  IX 2  UE 3] (12 sek)"_qs;
    QTest::newRow("other errors only") << "KUNDEN" << 0 << 7 << 0 << 0 << qint64(0)
                                       << u"KUNDEN: 0 Sätze importiert [UE 7] (0 sek)"_qs;
    QTest::newRow("under a second") << "T" << 1 << 0 << 0 << 0 << qint64(0) << u"T: 1 Sätze importiert (0 sek)"_qs;
    QTest::newRow("table name upper-cased") << "Artikel" << 2 << 0 << 0 << 0 << qint64(1)
                                            << u"ARTIKEL: 2 Sätze importiert (1 sek)"_qs;
    QTest::newRow("large counts without thousands separator")
        << "T" << 123456 << 0 << 1000 << 0 << qint64(75) << u"T: 123456 Sätze importiert [IX 1000] (75 sek)"_qs;
}

void TstImportLogLine::line()
{
    QFETCH(QString, table);
    QFETCH(int, imported);
    QFETCH(int, other);
    QFETCH(int, duplicate);
    QFETCH(int, foreign);
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);

    // Only the four counters are set; every other member of TImportResult keeps its default.
    TImportResult result;
    result.Imported = imported;
    result.OtherErrors = other;
    result.DuplicateKeyErrors = duplicate;
    result.ForeignKeyErrors = foreign;
    QCOMPARE(ImportLogLine(table, result, seconds), expected);
}

void TstImportLogLine::linesOfAFileNotImported()
{
    QCOMPARE(ImportLogLineFileMissing(QStringLiteral("Artikel")), QStringLiteral("ARTIKEL: Datei nicht gefunden"));
    QCOMPARE(ImportLogLineFileUnreadable(QStringLiteral("Artikel")),
             QStringLiteral("ARTIKEL: Datei konnte nicht gelesen werden"));
}

QTEST_GUILESS_MAIN(TstImportLogLine)
#include "tst_importlogline.moc"
