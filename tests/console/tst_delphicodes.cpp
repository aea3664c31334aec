/*
 * Checks RemoveDelphiCodes and ReplaceIgnoringCase through data-driven QTest rows. Each _data slot
 * fills named columns, and the matching slot fetches one row at a time and compares the function's
 * result with the expected column. A separate slot checks that RemoveDelphiCodes writes the line
 * break the caller passes instead of the CR LF that the rows expect.
 */
#include "console/CaseInsensitiveReplace.h"
#include "console/DelphiCodes.h"

#include <QTest>

// The editor's two whole-text commands without the editor: the clean-up of
// SQL copied out of Delphi string literals, and replacing without regard to
// letter case.

class TestDelphiCodes : public QObject
{
    Q_OBJECT

private slots:
    void removesLineBreakCodes_data();
    void removesLineBreakCodes();
    void keepsTheCallersLineBreak();
    void replacesIgnoringCase_data();
    void replacesIgnoringCase();
};

void TestDelphiCodes::removesLineBreakCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The exact code #$D#$A becomes CR LF, together with the quotes that close and reopen the
    // literal. The first SQL.Text: cuts away everything before it, along with the =' that follows
    // it. The closing quote and semicolon stay.
    QTest::newRow("assignment without blanks loses its prefix")
        << QStringLiteral("Query.SQL.Text:='select *'#$D#$A'from kunden'#$D#$A'where id = 1';")
        << QStringLiteral("select *\r\nfrom kunden\r\nwhere id = 1';");
    // The marker only matches with the colon right after Text, so a blank stops the cut while the
    // codes are still replaced.
    QTest::newRow("a blank before := keeps the prefix")
        << QStringLiteral("Query.SQL.Text :='select *'#$D#$A'from kunden';")
        << QStringLiteral("Query.SQL.Text :='select *\r\nfrom kunden';");
    // Without an exact upper-case #$D#$A nothing is touched, neither the lower-case code nor the
    // marker.
    QTest::newRow("lower-case code alone fails the presence test")
        << QStringLiteral("SQL.Text:='a'#$d#$a'b'") << QStringLiteral("SQL.Text:='a'#$d#$a'b'");
    QTest::newRow("lower-case codes go once an exact one is there")
        << QStringLiteral("'a'#$d#$a'b'#$D#$A'c'") << QStringLiteral("'a\r\nb\r\nc'");
    // A code with no quote beside it loses only itself; a quote on either side goes with it, as
    // the next two rows show.
    QTest::newRow("code between plus signs: only the code goes")
        << QStringLiteral("'a' + #$D#$A + 'b'") << QStringLiteral("'a' + \r\n + 'b'");
    QTest::newRow("quote before the code") << QStringLiteral("'a'#$D#$A + 'b'") << QStringLiteral("'a\r\n + 'b'");
    QTest::newRow("quote after the code") << QStringLiteral("'a' + #$D#$A'b'") << QStringLiteral("'a' + \r\nb'");
    QTest::newRow("no code: even the marker stays")
        << QStringLiteral("SQL.Text:='select 1'") << QStringLiteral("SQL.Text:='select 1'");
    QTest::newRow("marker in any letter case")
        << QStringLiteral("q.sQl.TeXt:='a'#$D#$A'b'") << QStringLiteral("a\r\nb'");
    QTest::newRow("only the first marker cuts")
        << QStringLiteral("sql.text:='a'#$D#$A'sql.text:=x'") << QStringLiteral("a\r\nsql.text:=x'");
    // After the code is replaced the text is CR LF followed by the marker, and with nothing after
    // the marker the cut leaves an empty string.
    QTest::newRow("marker at the very end leaves nothing")
        << QStringLiteral("#$D#$Asql.text:") << QStringLiteral("");
    // Only the one quote touching the code is removed, so the doubled quote pair before it
    // survives.
    QTest::newRow("doubled quotes inside literals stay")
        << QStringLiteral("'where a = ''x'''#$D#$A'and b = 1'") << QStringLiteral("'where a = ''x''\r\nand b = 1'");
    QTest::newRow("line breaks of the text stay as they are")
        << QStringLiteral("'a'#$D#$A'b'\n'c'\r\n") << QStringLiteral("'a\r\nb'\n'c'\r\n");
    QTest::newRow("empty text") << QString() << QString();
}

void TestDelphiCodes::removesLineBreakCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RemoveDelphiCodes(text), expected);
}

void TestDelphiCodes::keepsTheCallersLineBreak()
{
    // The second argument replaces CR LF as the line break written for each code.
    QCOMPARE(RemoveDelphiCodes(QStringLiteral("'a'#$D#$A'b'"), QStringLiteral("\n")), QStringLiteral("'a\nb'"));
}

void TestDelphiCodes::replacesIgnoringCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every letter case") << QStringLiteral("ABC abc Abc") << QStringLiteral("abc")
                                       << QStringLiteral("xyz") << QStringLiteral("xyz xyz xyz");
    QTest::newRow("umlauts match their capitals")
        << QStringLiteral("ÄNDERUNG änderung") << QStringLiteral("ä") << QStringLiteral("ae")
        << QStringLiteral("aeNDERUNG aenderung");
    // An empty search text leaves the text unchanged rather than matching between characters.
    QTest::newRow("empty search text changes nothing")
        << QStringLiteral("select 1") << QString() << QStringLiteral("x") << QStringLiteral("select 1");
    // Scanning goes on after each inserted replacement, so the a inside AA is never matched again.
    QTest::newRow("replacement holding the search text is not searched again")
        << QStringLiteral("a a") << QStringLiteral("a") << QStringLiteral("AA") << QStringLiteral("AA AA");
    QTest::newRow("empty replacement removes") << QStringLiteral("KUNDEN.NAME, kunden.ORT") << QStringLiteral("kunden.")
                                               << QString() << QStringLiteral("NAME, ORT");
    QTest::newRow("not found") << QStringLiteral("select 1") << QStringLiteral("from") << QStringLiteral("x")
                               << QStringLiteral("select 1");
}

void TestDelphiCodes::replacesIgnoringCase()
{
    QFETCH(QString, text);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceIgnoringCase(text, before, after), expected);
}

QTEST_GUILESS_MAIN(TestDelphiCodes)
#include "tst_delphicodes.moc"
