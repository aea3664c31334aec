/*
 * Tests ConnectionTextFields, the splitter for ";"-separated connection texts. cutValues returns a
 * fixed number of unquoted values plus the text left over. masked replaces one field, counted from
 * zero, with five asterisks. Building an object from a text and calling text() must give the input
 * back unchanged. setValue must add quotes only where a value needs them.
 */
#include "common/ConnectionTextFields.h"

#include <QTest>

// The ";" fields of connection texts: cut as the profile format cuts them,
// the password masked, and a text taken apart and put together unchanged.
class TstConnectionTextFields : public QObject
{
    Q_OBJECT

private slots:
    void cutValues_data();
    void cutValues();
    void masked_data();
    void masked();
    void fieldsKeepTheTextAsTyped_data();
    void fieldsKeepTheTextAsTyped();
    void setValueQuotesWhereNeeded();
};

void TstConnectionTextFields::cutValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("rest");

    // Missing fields are filled with empty strings. Text after the count-th separator goes to rest
    // unchanged, separators included.
    QTest::newRow("exactly the fields") << "a;b;c" << 3 << QStringList{"a", "b", "c"} << "";
    QTest::newRow("missing fields are empty") << "a" << 3 << QStringList{"a", "", ""} << "";
    QTest::newRow("empty text") << "" << 2 << QStringList{"", ""} << "";
    QTest::newRow("rest after the fields") << "a;b;#123;extra" << 2 << QStringList{"a", "b"} << "#123;extra";
    // Surrounding quotes are removed from the values, and a doubled quote inside becomes one
    // quote.
    QTest::newRow("quoted field holding ;") << "\"x;y\";u;\"p;w\"" << 3 << QStringList{"x;y", "u", "p;w"} << "";
    QTest::newRow("doubled quote") << "a;\"b\"\"c\"" << 2 << QStringList{"a", "b\"c"} << "";
    QTest::newRow("empty fields in between") << "a;;c;d" << 3 << QStringList{"a", "", "c"} << "d";
}

void TstConnectionTextFields::cutValues()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QStringList, values);
    QFETCH(QString, rest);
    // The rest is preset to a non-empty value, so rows that expect "" prove cutValues overwrites
    // it even when nothing is left.
    QString actualRest = QStringLiteral("unchanged");
    QCOMPARE(ConnectionTextFields::cutValues(text, count, &actualRest), values);
    QCOMPARE(actualRest, rest);
}

void TstConnectionTextFields::masked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    // The mask always has five asterisks, whatever the password's length. A missing or empty field
    // leaves the text as it was.
    QTest::newRow("third field") << "/data/kunden.fdb;sysdba;geheim" << 2 << "/data/kunden.fdb;sysdba;*****";
    QTest::newRow("server path") << "srv:/data/k.fdb;sysdba;geheim" << 2 << "srv:/data/k.fdb;sysdba;*****";
    QTest::newRow("no password") << "/data/kunden.fdb;sysdba" << 2 << "/data/kunden.fdb;sysdba";
    QTest::newRow("empty password") << "/data/kunden.fdb;sysdba;" << 2 << "/data/kunden.fdb;sysdba;";
    QTest::newRow("only a path") << "/data/kunden.fdb" << 2 << "/data/kunden.fdb";
    QTest::newRow("fourth field") << "host;db;sa;geheim" << 3 << "host;db;sa;*****";
    QTest::newRow("fourth field missing") << "host;db;sa" << 3 << "host;db;sa";
    // The quotes belong to the field, so the mask replaces them too and adds none.
    QTest::newRow("quoted password with ;") << "db;u;\"ge;heim\"" << 2 << "db;u;*****";
    QTest::newRow("quoted user with ;") << "db;\"u;x\";pw" << 2 << "db;\"u;x\";*****";
    QTest::newRow("fields after the password") << "db;u;pw;rest" << 2 << "db;u;*****;rest";
    QTest::newRow("empty") << "" << 2 << "";
    // A quote never closed takes the password into its field: all of it is masked.
    QTest::newRow("unclosed quote in front") << "\"/data/k.fdb;sysdba;geheim" << 2 << "*****";
    QTest::newRow("unclosed quote in the user") << "host:1;db;\"sa;geheim" << 3 << "host:1;db;*****";
    // Fields other than the masked one keep their quotes as typed, including doubled quotes.
    QTest::newRow("closed quotes stay") << "db;\"u\"\"x\";geheim" << 2 << "db;\"u\"\"x\";*****";
}

void TstConnectionTextFields::masked()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QCOMPARE(ConnectionTextFields::masked(text, index), shown);
}

void TstConnectionTextFields::fieldsKeepTheTextAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "a;b;c";
    QTest::newRow("trailing separator") << "a;b;";
    QTest::newRow("empty fields") << "a;;;d";
    QTest::newRow("quotes") << "\"a;b\";\"c\"\"d\";e";
    QTest::newRow("unclosed quote") << "a;\"b;c";
}

void TstConnectionTextFields::fieldsKeepTheTextAsTyped()
{
    QFETCH(QString, text);
    // Unclosed quotes and trailing separators must also survive taking apart and putting together.
    QCOMPARE(ConnectionTextFields(text).text(), text);
}

void TstConnectionTextFields::setValueQuotesWhereNeeded()
{
    // Setting field 2 on a one-field text inserts an empty field 1. The value holds ";" and a
    // quote, so it is quoted and its quote doubled. cutValues then returns the original value,
    // which shows the two steps reverse each other.
    ConnectionTextFields fields(QStringLiteral("db"));
    fields.setValue(2, QStringLiteral("pa;ss\"wort"));
    QCOMPARE(fields.text(), QStringLiteral("db;;\"pa;ss\"\"wort\""));
    QCOMPARE(ConnectionTextFields::cutValues(fields.text(), 3).at(2), QStringLiteral("pa;ss\"wort"));
}

QTEST_GUILESS_MAIN(TstConnectionTextFields)
#include "tst_connectiontextfields.moc"
