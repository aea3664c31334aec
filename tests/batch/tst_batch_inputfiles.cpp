// quendra-batch split, clean and run on inputs that are no files of text:
// an endless device, a pipe nobody writes to, a folder. Each ends at once
// with a German message and exit status 1, never with a crash or a wait.
#include "BatchDataSupport.h"

#include "db/firebird/FirebirdBackend.h"
#include "support/FirebirdTestFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace BatchDataSupport;

class TestBatchInputFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inputsThatAreNoTextFiles_data();
    void inputsThatAreNoTextFiles();

private:
    QTemporaryDir m_dir;
    QString m_database;
};

// Builds the shared fixtures every row relies on: the Firebird database used as the connection
// target for run rows, a FIFO named "pipe" that no process writes to, and an empty folder
// "ordner".
void TestBatchInputFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
    m_database = m_dir.filePath(QStringLiteral("eingaben.fdb"));
    CreateFirebirdDatabase(m_database, QStringLiteral("WIN1252"));
    // mkfifo returns 0 on success; the FIFO gets mode 0600 and lives in the temporary folder, so
    // it is removed with it.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("ordner")));
}

void TestBatchInputFiles::inputsThatAreNoTextFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("input");   // in the temporary folder unless absolute
    QTest::addColumn<QString>("message");

    const QString device = QStringLiteral("%1 ist keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Socket) und wird "
                                          "nicht gelesen.");
    const QString folder = QStringLiteral("%1 ist ein Verzeichnis, keine Datei.");
    // Three commands times three inputs gives nine rows, each expecting the message for its kind
    // of input.
    for (const char *command : {"split", "clean", "run"}) {
        QTest::addRow("%s /dev/zero", command) << QString::fromLatin1(command) << QStringLiteral("/dev/zero") << device;
        QTest::addRow("%s of a pipe without a writer", command)
            << QString::fromLatin1(command) << QStringLiteral("pipe") << device;
        QTest::addRow("%s of a folder", command) << QString::fromLatin1(command) << QStringLiteral("ordner") << folder;
    }
}

void TestBatchInputFiles::inputsThatAreNoTextFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, input);
    QFETCH(QString, message);
    // Relative inputs such as "pipe" resolve inside the temporary folder; "/dev/zero" is used as
    // given.
    const QString path = QDir::isAbsolutePath(input) ? input : m_dir.filePath(input);
    QStringList args{command, path};
    // Only run gets connection arguments, pointing at the database made in initTestCase; split and
    // clean take just the input path.
    if (command == QLatin1String("run"))
        args << QStringLiteral("--kind") << QStringLiteral("ib") << QStringLiteral("--connect") << m_database;
    const BatchRun run = runBatch(args);
    QVERIFY2(run.exitCode == 1, describe(run));
    QCOMPARE(run.out, QString());
    // The expected text has its %1 filled with the full path, and it only has to appear somewhere
    // in standard error.
    QVERIFY2(run.err.contains(message.arg(path)), describe(run));
}

QTEST_GUILESS_MAIN(TestBatchInputFiles)
#include "tst_batch_inputfiles.moc"
