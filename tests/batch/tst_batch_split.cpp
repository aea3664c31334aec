/*
 * Runs the split subcommand of the batch program as a child process and checks its exit status,
 * standard output and standard error, either byte for byte or, with --json, after parsing.
 * runSplit puts "split" before the given arguments and collects the outcome in a BatchRun. fixture
 * and fixtureBytes locate and read files in the split test data folder. The data-driven slots pair
 * a fixture with an expected Statement list, exact output bytes, or an exit code with a message.
 * The last two slots write their input files into temporary folders. Statement and its toString
 * overload let QCOMPARE print a readable difference when two lists disagree.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs "quendra-batch split" as a user or a script would and checks what it
// prints and how it exits.

namespace {

// Outcome of one run. If the process could not start, did not finish or crashed, exitCode stays -1
// and both streams stay empty, so every check expecting 0, 1 or 2 fails on such a run.
struct BatchRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// waitForFinished(-1) has no time limit, so a split that never ends hangs the test. An empty
// workingDirectory keeps the test's own folder, and relative file names in args are resolved
// against whichever folder is in use.
BatchRun runSplit(const QStringList &args, const QString &workingDirectory = QString())
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // split always comes first, so arguments such as -- or -skript.sql reach the program after the
    // subcommand.
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), QStringList{QStringLiteral("split")} + args);
    BatchRun run;
    // waitForStarted uses its default timeout, and the streams are read only after the process has
    // ended normally.
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString fixture(const QString &name)
{
    // The path is simply appended with no check that the file exists: fixture("x.sql") gives
    // QUENDRA_TEST_DATA/split/x.sql.
    return QStringLiteral(QUENDRA_TEST_DATA "/split/") + name;
}

QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixture(name));
    // A missing or unreadable fixture gives an empty array, which plainOutputIsExact rejects for
    // every row except blank.sql.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// One expected statement: its text, its kind and its first line in the file.
struct Statement {
    // Exact statement text with its own line breaks, CR LF included, and without the separator
    // that ended it.
    QString sql;
    QString kind;
    // Line number the tool reports for the statement; the file's first line is 1.
    int line = 0;
    // Compares member by member, so QCOMPARE on StatementList needs text, kind and line all equal.
    bool operator==(const Statement &other) const = default;
};
using StatementList = QList<Statement>;

// QTest finds this overload when a compared Statement differs. It gives, for example, "select 1
// (query, Zeile 1)" as a heap string that QTest then frees.
char *toString(const Statement &statement)
{
    return QTest::toString(u"%1 (%2, Zeile %3)"_qs.arg(statement.sql, statement.kind).arg(statement.line));
}

} // namespace

// Registers the list type so it can be a QTest data column.
Q_DECLARE_METATYPE(StatementList)

class TestBatchSplit : public QObject
{
    Q_OBJECT

private slots:
    void jsonParsesToTheStatements_data();
    void jsonParsesToTheStatements();
    void jsonIsExactlyTheDocumentedForm();
    void plainOutputIsExact_data();
    void plainOutputIsExact();
    void failures_data();
    void failures();
    void unreadableFileFails();
    void fileNameAfterDoubleDashMayStartWithDash();
};

void TestBatchSplit::jsonParsesToTheStatements_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<StatementList>("statements");

    // Semicolons inside a quoted literal or a quoted identifier do not split. The procedure body
    // keeps its inner semicolon in one statement, and a line break inside a literal stays in the
    // text as CR LF.
    QTest::newRow("CR LF script with block, literals and umlauts")
        << u"mixed_crlf.sql"_qs << QStringList{}
        << StatementList{{u"select a, 'Grüße; Welt'\r\n  from t"_qs, u"query"_qs, 1},
                         {u"\r\ncreate procedure p as begin\r\n  x = 1;\r\nend\r\n"_qs, u"ddl"_qs, 3},
                         {u"CREATE TABLE \"Maß;einheit\" (i integer)"_qs, u"ddl"_qs, 8},
                         {u"update t set c = 'a drop b'"_qs, u"ddl"_qs, 9},
                         {u"insert into t values ('zeile1\r\nzeile2')"_qs, u"command"_qs, 10},
                         {u"drop\ttable x"_qs, u"command"_qs, 12}};
    // This file holds no UTF-8, so it is read as Windows-1252 and the umlauts and euro sign arrive
    // as their Unicode characters.
    QTest::newRow("Windows-1252 file with umlauts and euro sign")
        << u"umlauts_win1252.sql"_qs << QStringList{}
        << StatementList{{u"select 'Größe' from Maße"_qs, u"query"_qs, 1},
                         {u"update t set n = 'Müller €'"_qs, u"command"_qs, 2}};
    QTest::newRow("byte order mark is not part of the first statement")
        << u"bom_utf8.sql"_qs << QStringList{}
        << StatementList{{u"select 1"_qs, u"query"_qs, 1}, {u"DROP TABLE x"_qs, u"ddl"_qs, 2}};
    // The literal is split after \x1f because e is a hex digit and would otherwise extend the
    // escape. Backslash, double quotes, tab and control characters must pass through JSON
    // unchanged.
    QTest::newRow("backslash, quotes, tab and control characters")
        << u"escapes.sql"_qs << QStringList{}
        << StatementList{{u"insert into t values ('back\\slash', \"quoted\", 'tab\there', 'ctl\x01\x1f" "end')"_qs,
                          u"command"_qs, 1}};
    // No statement at all gives an empty list, which is a JSON array with no elements.
    QTest::newRow("only blanks and line breaks") << u"blank.sql"_qs << QStringList{} << StatementList{};
    // Bytes that look like UTF-8 but are none (an encoded surrogate): no
    // UTF-8 character at all, so the file is Windows-1252.
    QTest::newRow("no UTF-8 character at all is Windows-1252")
        << u"not_utf8_sequences.sql"_qs << QStringList{}
        << StatementList{{u"select '\u00ED\u00A0\u20AC' from t"_qs, u"query"_qs, 1}};
    // The servers' own clients' directives, comments and commands.
    const StatementList firebird{
        {u"/* Beispiel; it's ours */\r\nSET SQL DIALECT 3"_qs, u"client"_qs, 1},
        {u"-- Prozedur\r\ncreate procedure p as\r\ndeclare x integer;\r\nbegin\r\n  x = 1;\r\nend"_qs, u"ddl"_qs, 4},
        {u"COMMIT"_qs, u"client"_qs, 11},
        {u"select 1 from rdb$database"_qs, u"query"_qs, 12}};
    // The SET TERM lines produce no entry of their own. A comment before a statement becomes part
    // of that statement's text.
    QTest::newRow("Firebird: SET TERM, comments, client commands")
        << u"firebird_setterm.sql"_qs << QStringList{u"--kind"_qs, u"ib"_qs} << firebird;
    // Without --kind the result must equal the ib run on the same file.
    QTest::newRow("any kind reads SET TERM too") << u"firebird_setterm.sql"_qs << QStringList{} << firebird;
    // DELIMITER lines give no entry. Under my, the backslash before the quote in O\'Brien keeps
    // the literal open, so the semicolon after it does not split.
    QTest::newRow("MySQL: DELIMITER, USE line, hash comment, backslash")
        << u"mysql_delimiter.sql"_qs << QStringList{u"--kind"_qs, u"my"_qs}
        << StatementList{{u"-- Beispiel\nSET NAMES utf8mb4"_qs, u"client"_qs, 1},
                         {u"USE shop"_qs, u"client"_qs, 3},
                         {u"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END"_qs, u"ddl"_qs, 5},
                         {u"# it's the end\nINSERT INTO t VALUES ('O\\'Brien; Söhne')"_qs, u"command"_qs, 7}};
}

void TestBatchSplit::jsonParsesToTheStatements()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(StatementList, statements);

    // Options go between --json and the file name, so --kind reaches the tool before the file.
    const BatchRun run = runSplit(QStringList{u"--json"_qs} + options + QStringList{fixture(file)});
    QCOMPARE(run.exitCode, 0);
    // Any text on standard error fails the row, even when the exit status is 0.
    QCOMPARE(run.err, QByteArray());

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &parseError);
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
    QVERIFY(document.isArray());

    StatementList actual;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        // QJsonObject::keys() is sorted, so this checks that each object has exactly these three
        // keys, not their order. jsonIsExactlyTheDocumentedForm checks the order.
        QCOMPARE(object.keys(), (QStringList{u"kind"_qs, u"line"_qs, u"sql"_qs}));
        // toInt gives 0 for a missing or non-numeric line, which then differs from every expected
        // line number.
        actual.append({object.value(u"sql"_qs).toString(), object.value(u"kind"_qs).toString(),
                       object.value(u"line"_qs).toInt()});
    }
    QCOMPARE(actual, statements);
}

// Key order, spacing and line layout are part of the tool's contract.
void TestBatchSplit::jsonIsExactlyTheDocumentedForm()
{
    const BatchRun run = runSplit({u"--json"_qs, fixture(u"mixed_crlf.sql"_qs)});
    QCOMPARE(run.exitCode, 0);
    // An unreadable mixed_crlf.json gives an empty array, which cannot equal this non-empty
    // output.
    QCOMPARE(run.out, fixtureBytes(u"mixed_crlf.json"_qs));

    const BatchRun empty = runSplit({u"--json"_qs, fixture(u"blank.sql"_qs)});
    QCOMPARE(empty.exitCode, 0);
    // Even with no statements the output is a bracket pair followed by a newline, not nothing.
    QCOMPARE(empty.out, QByteArray("[]\n"));
}

void TestBatchSplit::plainOutputIsExact_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("CR LF script printed with its own line breaks")
        << u"mixed_crlf.sql"_qs << fixtureBytes(u"mixed_crlf.plain"_qs);
    QTest::newRow("Windows-1252 input, UTF-8 output")
        << u"umlauts_win1252.sql"_qs
        << QByteArray("select 'Gr\xc3\xb6\xc3\x9f" "e' from Ma\xc3\x9f" "e\n;\nupdate t set n = 'M\xc3\xbcller \xe2\x82\xac'\n;\n");
    QTest::newRow("nothing to print") << u"blank.sql"_qs << QByteArray();
}

void TestBatchSplit::plainOutputIsExact()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, expected);

    // Only blank.sql may expect empty output. Any other empty expectation means fixtureBytes
    // failed to read its file.
    QVERIFY(file == u"blank.sql"_qs || !expected.isEmpty());
    // Without --json the plain form is printed.
    const BatchRun run = runSplit({fixture(file)});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, expected);
}

void TestBatchSplit::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString script = fixture(u"mixed_crlf.sql"_qs);
    const QString missing = fixture(u"gibt_es_nicht.sql"_qs);
    // Exit status 2 marks a wrong command line, and failures then also requires the Aufruf line.
    // Status 1 marks a problem with the file itself.
    QTest::newRow("no file") << QStringList{} << 2 << u"Aufruf: quendra-batch split [--json] [--kind ib|ora|ms|my] DATEI"_qs;
    QTest::newRow("unknown kind") << QStringList{u"--kind"_qs, u"db2"_qs, script} << 2
                                  << u"Unbekannte Datenbankart: „db2“ (erlaubt: ib, ora, ms, my)."_qs;
    // --kind with nothing after it is reported as an empty kind name, not as a missing file.
    QTest::newRow("kind without a name") << QStringList{u"--kind"_qs} << 2 << u"Unbekannte Datenbankart: „“"_qs;
    QTest::newRow("only the option") << QStringList{u"--json"_qs} << 2 << u"Keine Datei angegeben."_qs;
    QTest::newRow("unknown option") << QStringList{u"--xml"_qs, script} << 2 << u"Unbekannte Option: --xml"_qs;
    // An option after the file name is still checked and refused.
    QTest::newRow("unknown short option") << QStringList{script, u"-j"_qs} << 2 << u"Unbekannte Option: -j"_qs;
    QTest::newRow("two files") << QStringList{script, script} << 2 << u"Nur eine Datei angeben"_qs;
    QTest::newRow("missing file") << QStringList{missing} << 1 << u"Die Datei %1 gibt es nicht."_qs.arg(missing);
    // Only part of the message is checked here, but standard output must stay empty even with
    // --json.
    QTest::newRow("missing file as JSON") << QStringList{u"--json"_qs, missing} << 1 << u"gibt es nicht"_qs;
    const QString mixed = fixture(u"mixed_encoding.sql"_qs);
    // A file that mixes UTF-8 characters with a non-UTF-8 byte is refused rather than read as
    // Windows-1252, and the message gives the line of that byte.
    QTest::newRow("UTF-8 characters mixed with other bytes")
        << QStringList{u"--json"_qs, mixed} << 1
        << u"Die Datei %1 enthält UTF-8-Zeichen, aber in Zeile 3 ein Byte, das kein UTF-8 ist"_qs.arg(mixed);
    QTest::newRow("folder instead of a file")
        << QStringList{QStringLiteral(QUENDRA_TEST_DATA "/split")} << 1 << u"ist ein Verzeichnis, keine Datei."_qs;
}

void TestBatchSplit::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const BatchRun run = runSplit(args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    // Decoded as UTF-8 because the messages hold typographic quotes and umlauts; contains lets the
    // expected text be part of a longer message.
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(message), qPrintable(err));
    // Every status-2 row must show the usage line, whatever its own message is.
    if (exitCode == 2)
        QVERIFY2(err.contains(u"Aufruf: quendra-batch split"_qs), qPrintable(err));
}

void TestBatchSplit::unreadableFileFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"gesperrt.sql"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("select 1;");
    file.close();
    // Only the owner's write permission remains, so an ordinary user can no longer open the file
    // for reading.
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));

    QFile probe(path);
    // A user who can still read the file, such as root, would make split succeed, so the test is
    // skipped instead of failing.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("Dieser Benutzer darf jede Datei lesen (root).");

    const BatchRun run = runSplit({path});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).contains(u"keine Berechtigung"_qs), run.err.constData());
}

void TestBatchSplit::fileNameAfterDoubleDashMayStartWithDash()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The leading dash makes the name look like an option.
    QFile file(dir.filePath(u"-skript.sql"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("select 1;drop table t");
    file.close();

    // The relative name is resolved in dir because runSplit sets that folder as the working
    // directory, and -- ends option parsing.
    const BatchRun run = runSplit({u"--"_qs, u"-skript.sql"_qs}, dir.path());
    QCOMPARE(run.exitCode, 0);
    // The last statement has no semicolon in the file but is printed with the same separator line
    // as the first.
    QCOMPARE(run.out, QByteArray("select 1\n;\ndrop table t\n;\n"));

    const BatchRun asOption = runSplit({u"-skript.sql"_qs}, dir.path());
    // Without -- the same name counts as an unknown option, which exits with status 2.
    QCOMPARE(asOption.exitCode, 2);
}

// A QCoreApplication is enough, because no window is shown.
QTEST_GUILESS_MAIN(TestBatchSplit)
#include "tst_batch_split.moc"
