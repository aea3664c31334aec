// The help of quendra-batch, black-box: --help lists every command with its
// options, BEFEHL --help explains one, --version, the man page written at
// build time says the same as --help, and the examples it shows really run
// on the demo database.
#include "BatchProcess.h"
#include "support/FirebirdTestFolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Every command the tool has; the help must name each.
const QStringList AllCommands{"split", "transform", "firma", "clean", "tables", "count", "empty", "export", "import",
                              "query", "run", "generators", "structure", "statistics", "demo"};
const QStringList ConnectionCommands{"tables", "count",      "empty",     "export",    "import",
                                     "query",  "generators", "structure", "statistics", "run"};

// The man page as text: requests dropped or reduced to their text, the
// escapes the page uses undone, one trimmed line each.
QStringList manPageText(const QString &page)
{
    static const QRegularExpression textRequest(QStringLiteral("^\\.(B|I|BR|SS|SH) (.*)$"));
    QStringList lines;
    for (QString line : page.split(u'\n')) {
        if (line.startsWith(u'.')) {
            const QRegularExpressionMatch match = textRequest.match(line);
            if (!match.hasMatch())
                continue;
            line = match.captured(2);
        }
        line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        line.replace(QStringLiteral("\\&"), QString());
        line.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
        lines.append(line.trimmed());
    }
    return lines;
}

// The lines of a help text that the man page must hold too: headings (a
// line ending in ":") are the only difference; "Aufruf: " prefixes the synopsis.
QStringList contentLines(const QString &help)
{
    QStringList lines;
    for (QString line : help.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("Aufruf: ")))
            line = line.mid(8);
        if (!line.isEmpty() && !line.endsWith(u':'))
            lines.append(line);
    }
    return lines;
}

// The lines between a heading and the next empty line.
QStringList section(const QString &help, const QString &heading)
{
    const QStringList lines = help.split(u'\n');
    const qsizetype start = lines.indexOf(heading);
    QStringList body;
    for (qsizetype i = start + 1; start >= 0 && i < lines.size() && !lines.at(i).isEmpty(); ++i)
        body.append(lines.at(i));
    return body;
}

// Splits a shell command line as a POSIX shell does for plain words, '...'
// and "..." (without expansions, which the examples do not use).
QStringList shellWords(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u' ') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype end = line.indexOf(c, i + 1);
            word += line.mid(i + 1, end - i - 1);
            i = end;
            inWord = true;
        } else if (c == u'\\' && i + 1 < line.size()) {
            word += line.at(++i);
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QStringList fileLines(const QString &path)
{
    QString text = QString::fromUtf8(TestFiles::readBytes(path));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TstBatchHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void overviewListsEveryCommand_data();
    void overviewListsEveryCommand();
    void commandHelp_data();
    void commandHelp();
    void helpedOptionsAreAccepted_data();
    void helpedOptionsAreAccepted();
    void version();
    void wrongCalls_data();
    void wrongCalls();
    void manPageIsCurrent();
    void manPageAgreesWithHelp();
    void scriptCommandsTellHowScriptsAreRead_data();
    void scriptCommandsTellHowScriptsAreRead();
    void examplesRunOnTheDemo();

private:
    QTemporaryDir m_dir;
    QString m_overview;
};

void TstBatchHelp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
    const BatchProcess::Result help = BatchProcess::run({QStringLiteral("--help")});
    QVERIFY2(help.exitCode == 0, help.describe());
    QCOMPARE(help.err, QString());
    m_overview = help.out;
    // -h is the same request.
    QCOMPARE(BatchProcess::run({QStringLiteral("-h")}).out, m_overview);
}

void TstBatchHelp::overviewListsEveryCommand_data()
{
    QTest::addColumn<QString>("command");
    for (const QString &command : AllCommands)
        QTest::newRow(qPrintable(command)) << command;
}

// The overview names the command with its synopsis and lists the options
// its own help explains.
void TstBatchHelp::overviewListsEveryCommand()
{
    QFETCH(QString, command);
    const QStringList overview = m_overview.split(u'\n');
    const QString synopsisStart = QStringLiteral("  quendra-batch ") + command + u' ';
    const auto line = std::find_if(overview.begin(), overview.end(),
                                   [&](const QString &l) { return l.startsWith(synopsisStart); });
    QVERIFY2(line != overview.end(), qPrintable(m_overview));

    const BatchProcess::Result help = BatchProcess::run({command, QStringLiteral("--help")});
    QCOMPARE(help.out.section(u'\n', 0, 0), QStringLiteral("Aufruf: ") + line->trimmed());
    for (const QString &option : section(help.out, QStringLiteral("Optionen:"))) {
        if (!option.startsWith(QLatin1String("      ")))
            QVERIFY2(m_overview.contains(QStringLiteral("      ") + option.trimmed() + u'\n'), qPrintable(option));
    }
}

void TstBatchHelp::commandHelp_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("flag");
    for (const QString &command : AllCommands) {
        QTest::addRow("%s --help", qPrintable(command)) << command << "--help";
        QTest::addRow("%s -h", qPrintable(command)) << command << "-h";
    }
}

// BEFEHL --help explains the command and does nothing else: the demo
// command makes no folder called "--help", the data commands open nothing.
void TstBatchHelp::commandHelp()
{
    QFETCH(QString, command);
    QFETCH(QString, flag);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const BatchProcess::Result help = BatchProcess::run({command, flag}, folder.path());
    QVERIFY2(help.exitCode == 0, help.describe());
    QCOMPARE(help.err, QString());
    QVERIFY(help.out.startsWith(QStringLiteral("Aufruf: quendra-batch ") + command + u' '));
    QVERIFY2(help.out.split(u'\n').size() >= 3, qPrintable(help.out));
    QCOMPARE(help.out.contains(QLatin1String("--profile INIDATEI [--name NAME]")), ConnectionCommands.contains(command));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TstBatchHelp::helpedOptionsAreAccepted_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("option");
    for (const QString &command : AllCommands) {
        const BatchProcess::Result help = BatchProcess::run({command, QStringLiteral("--help")});
        for (const QString &line : section(help.out, QStringLiteral("Optionen:"))) {
            if (line.startsWith(QLatin1String("  --")))
                QTest::addRow("%s %s", qPrintable(command), qPrintable(line.trimmed()))
                    << command << line.trimmed().section(u' ', 0, 0);
        }
    }
}

// Every option the help names is one the command knows: called with it
// alone, the command may miss other arguments but not know the option.
void TstBatchHelp::helpedOptionsAreAccepted()
{
    QFETCH(QString, command);
    QFETCH(QString, option);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const BatchProcess::Result run = BatchProcess::run({command, option}, folder.path());
    QVERIFY2(run.exitCode == 2, run.describe());
    QVERIFY2(!run.err.contains(QLatin1String("Unbekannte Option")), run.describe());
}

void TstBatchHelp::version()
{
    const BatchProcess::Result run = BatchProcess::run({QStringLiteral("--version")});
    QVERIFY2(run.exitCode == 0, run.describe());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^quendra-batch (\\d+\\.\\d+\\.\\d+)\n$")).match(run.out);
    QVERIFY2(match.hasMatch(), qPrintable(run.out));
    // The man page carries the same version.
    const QString page = BatchProcess::run({QStringLiteral("--man")}).out;
    QVERIFY(page.startsWith(QStringLiteral(".TH QUENDRA-BATCH 1 \"\" \"Quendra %1\"").arg(match.captured(1))));
}

void TstBatchHelp::wrongCalls_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no command") << QStringList{} << "Kein Befehl angegeben.";
    QTest::newRow("unknown command") << QStringList{"hilfe"} << "Unbekannter Befehl: hilfe";
    QTest::newRow("help of an unknown command") << QStringList{"hilfe", "--help"} << "Unbekannter Befehl: hilfe";
}

// A wrong call shows the problem and the overview on standard error: exit 2.
void TstBatchHelp::wrongCalls()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    const BatchProcess::Result run = BatchProcess::run(args);
    QVERIFY2(run.exitCode == 2, run.describe());
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, problem + u'\n' + m_overview);
}

// The page the build wrote (and the install takes) is what the tool prints now.
void TstBatchHelp::manPageIsCurrent()
{
    const QString built = QStringLiteral(QUENDRA_MAN_PAGE);
    QVERIFY2(QFile::exists(built), qPrintable(built));
    QCOMPARE(QString::fromUtf8(TestFiles::readBytes(built)), BatchProcess::run({QStringLiteral("--man")}).out);
}

void TstBatchHelp::manPageAgreesWithHelp()
{
    const QString page = BatchProcess::run({QStringLiteral("--man")}).out;
    const QStringList man = manPageText(page);

    // The overview from its command list on: every line is in the page.
    const QString commandList = m_overview.mid(m_overview.indexOf(QLatin1String("\nBefehle:\n")));
    for (const QString &line : contentLines(commandList))
        QVERIFY2(man.contains(line), qPrintable(QStringLiteral("Nicht in der Handbuchseite: ") + line));
    // Each command's help, line for line.
    for (const QString &command : AllCommands) {
        const QString help = BatchProcess::run({command, QStringLiteral("--help")}).out;
        for (const QString &line : contentLines(help))
            QVERIFY2(man.contains(line), qPrintable(command + QStringLiteral(": nicht in der Handbuchseite: ") + line));
    }
    // The page has a section for each command and for no other.
    QStringList sections;
    for (const QString &line : page.split(u'\n')) {
        if (line.startsWith(QLatin1String(".SS ")))
            sections.append(line.mid(4).replace(QStringLiteral("\\-"), QStringLiteral("-")));
    }
    QCOMPARE(sections, AllCommands);
    for (const char *heading : {".SH EXIT-STATUS", ".SH BEISPIELE", ".SH VERBINDUNG"})
        QVERIFY2(page.contains(QLatin1String(heading) + u'\n'), heading);
}

// The examples of --help, run one after the other in an empty folder.
void TstBatchHelp::scriptCommandsTellHowScriptsAreRead_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("run --help") << QStringList{u"run"_qs, u"--help"_qs};
    QTest::newRow("split --help") << QStringList{u"split"_qs, u"--help"_qs};
    QTest::newRow("--help") << QStringList{u"--help"_qs};
    QTest::newRow("man page") << QStringList{u"--man"_qs};
}

// Terminators, directives, comments, blocks and client commands are
// explained wherever the script commands are.
void TstBatchHelp::scriptCommandsTellHowScriptsAreRead()
{
    QFETCH(QStringList, args);
    const BatchProcess::Result help = BatchProcess::run(args);
    QVERIFY2(help.exitCode == 0, help.describe());
    const bool overview = args == QStringList{u"--help"_qs};
    // The overview lists the options; the rules stand in each command's help and the man page.
    const QStringList rules = overview ? QStringList{u"--kind ib|ora|ms|my"_qs}
                                       : QStringList{u"SET TERM x ;"_qs, u"DELIMITER x"_qs, u"nur mit GO"_qs,
                                                     u"/begin/ … /end/"_qs, u"bis zum Zeilenende"_qs,
                                                     u"SET SQL DIALECT"_qs, u"COMMIT und ROLLBACK"_qs};
    for (const QString &rule : rules)
        QVERIFY2(help.out.contains(rule), qPrintable(rule));
}

void TstBatchHelp::examplesRunOnTheDemo()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList lines = section(m_overview, QStringLiteral("Beispiele mit der Demo-Datenbank (im selben Ordner nacheinander):"));
    QStringList ran;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("  quendra-batch ")))
            continue;
        const QStringList words = shellWords(line.trimmed()).mid(1);
        const BatchProcess::Result run = BatchProcess::run(words, folder.path());
        QVERIFY2(run.exitCode == 0, qPrintable(line + u'\n' + QString::fromUtf8(run.describe())));
        const QString command = words.first();
        ran.append(command);
        if (command == QLatin1String("tables")) {
            QStringList tables = run.out.split(u'\n', Qt::SkipEmptyParts);
            tables.sort();
            QCOMPARE(tables, (QStringList{"ARTIKEL", "AUFTRAG", "AUFTRAGPOS", "KUNDEN"}));
        } else if (command == QLatin1String("count")) {
            QCOMPARE(run.out, QStringLiteral("KUNDEN;500\nAUFTRAG;1500\n"));
        } else if (command == QLatin1String("generators")) {
            // As the generator tab exports them: names padded, values in German form.
            QStringList generators = QString(run.out).remove(u' ').split(u'\n', Qt::SkipEmptyParts);
            generators.sort();
            QCOMPARE(generators, (QStringList{"GEN_ARTIKEL;200", "GEN_AUFTRAG;1.500", "GEN_KUNDEN;500"}));
        }
    }
    QCOMPARE(ran, (QStringList{"demo", "tables", "count", "query", "export", "generators"}));
    const QDir dir(folder.path());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("demo/quendra-demo.fdb"))));
    // Every eighth customer lives in Köln: 63 of 500, below the field names.
    const QStringList cologne = fileLines(dir.filePath(QStringLiteral("koeln.csv")));
    QCOMPARE(cologne.size(), 64);
    QCOMPARE(cologne.first(), QStringLiteral("NAME;ORT"));
    QCOMPARE(fileLines(dir.filePath(QStringLiteral("ARTIKEL.csv"))).size(), 201);
}

QTEST_GUILESS_MAIN(TstBatchHelp)
#include "tst_batch_help.moc"
