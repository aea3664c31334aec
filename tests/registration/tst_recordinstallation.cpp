/*
 * Tests InstallationRegistry::record, which puts a name=folder line into a shared registration
 * file, and RecordInstallation, which records the running program once per process. init gives
 * every test a fresh temporary directory, with m_file pointing at the registration file inside it.
 * The data rows fix the rules for line format, name matching and encoding. HeldLock stands in for
 * another process holding the lock file. twentyProcessesLoseNoLine starts the recorder helper many
 * times at once to show that concurrent writers serialise through that lock.
 */
#include "common/Error.h"
#include "registration/InstallationRegistry.h"
#include "registration/RecordInstallation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

namespace {

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// never passes as matching expected content.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The QVERIFY and QCOMPARE here record a failure but return only from this helper; the calling
// test carries on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Holds an exclusive flock on a file, as another program ending at the same
// moment would.
class HeldLock
{
public:
    // O_CREAT lets the lock be taken before the registry has made its lock file. LOCK_NB makes the
    // constructor fail at once instead of waiting. On failure the descriptor is closed and m_fd
    // set to -1, so held() reports false.
    explicit HeldLock(const QString &path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Closing the descriptor releases the flock.
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

class TestRecordInstallation : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so no test sees files another one left.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_file = m_dir->filePath(QStringLiteral("OskerunUpdates.ini"));
    }

    void recordsTheLine_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("no file yet") << false << QByteArray() << "quendra" << "/opt/velmar/"
                                     << QByteArray("quendra=/opt/velmar/\r\n");
        QTest::newRow("empty file") << true << QByteArray() << "quendra" << "/opt/velmar/"
                                    << QByteArray("quendra=/opt/velmar/\r\n");
        QTest::newRow("appended after the other programs")
            << true << QByteArray("lohn=/opt/lohn/\r\nfibu=/opt/fibu/\r\n") << "quendra" << "/opt/velmar/"
            << QByteArray("lohn=/opt/lohn/\r\nfibu=/opt/fibu/\r\nquendra=/opt/velmar/\r\n");
        QTest::newRow("moved: replaced in place")
            << true << QByteArray("lohn=/opt/lohn/\r\nquendra=/alt/\r\nfibu=/opt/fibu/\r\n") << "quendra" << "/neu/"
            << QByteArray("lohn=/opt/lohn/\r\nquendra=/neu/\r\nfibu=/opt/fibu/\r\n");
        QTest::newRow("name in other letter case is the program's line")
            << true << QByteArray("a=1\r\nQUENDRA=/alt/\r\nb=2\r\n") << "quendra" << "/neu/"
            << QByteArray("a=1\r\nquendra=/neu/\r\nb=2\r\n");
        QTest::newRow("folder in other letter case is rewritten")
            << true << QByteArray("quendra=/OPT/Velmar/\r\n") << "quendra" << "/opt/velmar/"
            << QByteArray("quendra=/opt/velmar/\r\n");
        QTest::newRow("LF and CR line ends are read, CR LF written")
            << true << QByteArray("a=1\nb=2\rc=3") << "quendra" << "/q/"
            << QByteArray("a=1\r\nb=2\r\nc=3\r\nquendra=/q/\r\n");
        // The name match ignores case, yet only the first matching line is replaced; a later line
        // differing only in case stays.
        QTest::newRow("only the first matching line changes")
            << true << QByteArray("quendra=/eins/\r\nQuendra=/zwei/\r\n") << "quendra" << "/drei/"
            << QByteArray("quendra=/drei/\r\nQuendra=/zwei/\r\n");
        // The name must match the whole text before '=', so longer or shorter names sharing its
        // beginning belong to other programs, and the line is appended.
        QTest::newRow("a name that only begins like the program's is another program")
            << true << QByteArray("quendra2=/q/\r\nquendr=/q/\r\n") << "quendra" << "/q/"
            << QByteArray("quendra2=/q/\r\nquendr=/q/\r\nquendra=/q/\r\n");
        QTest::newRow("lines without '=' and empty lines stay")
            << true << QByteArray("; Kommentar\r\n\r\nquendra\r\nx=1\r\n") << "quendra" << "/q/"
            << QByteArray("; Kommentar\r\n\r\nquendra\r\nx=1\r\nquendra=/q/\r\n");
        QTest::newRow("a value holding '=' is replaced whole")
            << true << QByteArray("quendra=/a=b/\r\n") << "quendra" << "/q/" << QByteArray("quendra=/q/\r\n");
        // The existing line is not valid UTF-8, so the new line is written in Windows-1252. The
        // folder's non-ASCII character, two bytes in the UTF-8 source, becomes one byte, and the
        // other line's bytes are copied untouched.
        QTest::newRow("Windows-1252 lines of other programs keep their bytes")
            << true << QByteArray("b\xfc" "ro=C:\\B\xfc" "ro\\\r\n") << "quendra" << "/home/j\xc3\xbcrgen/q/"
            << QByteArray("b\xfc" "ro=C:\\B\xfc" "ro\\\r\nquendra=/home/j\xfcrgen/q/\r\n");
        QTest::newRow("UTF-8 file gets a UTF-8 line")
            << true << QByteArray("b\xc3\xbcro=/b\xc3\xbcro/\r\n") << "quendra" << "/home/j\xc3\xbcrgen/q/"
            << QByteArray("b\xc3\xbcro=/b\xc3\xbcro/\r\nquendra=/home/j\xc3\xbcrgen/q/\r\n");
    }
    void recordsTheLine()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QByteArray, after);

        if (fileExists)
            writeBytes(m_file, before);
        InstallationRegistry registry(m_file);
        QCOMPARE(registry.record(name, folder), InstallationRegistry::Outcome::Written);
        QCOMPARE(readBytes(m_file), after);
        // Nothing of the temporary file is left behind.
        const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        // Apart from the registry file, only its lock file may remain; the lock file is kept after
        // a write.
        QCOMPARE(left, QStringList({QStringLiteral("OskerunUpdates.ini"), QStringLiteral("OskerunUpdates.ini.lock")}));
    }

    void sameFolderLeavesTheFileUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("CR LF") << QByteArray("a=1\r\nquendra=/opt/velmar/\r\nb=2\r\n");
        // Not even the line ends are normalised when nothing needs writing.
        QTest::newRow("LF, other case of the name") << QByteArray("a=1\nQuendra=/opt/velmar/\nb=2");
    }
    void sameFolderLeavesTheFileUntouched()
    {
        QFETCH(QByteArray, content);
        writeBytes(m_file, content);
        // Moving the modification time three days back makes any rewrite visible; the times are
        // compared in whole seconds.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        {
            QFile file(m_file);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        InstallationRegistry registry(m_file);
        QCOMPARE(registry.record(QStringLiteral("quendra"), QStringLiteral("/opt/velmar/")),
                 InstallationRegistry::Outcome::Unchanged);
        QCOMPARE(readBytes(m_file), content);
        QCOMPARE(QFileInfo(m_file).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        // The file was not even opened for writing: no lock file was needed.
        QVERIFY(!QFileInfo::exists(registry.lockFile()));
    }

    void createsTheMissingConfigFolder()
    {
        // Two directory levels are missing, and record must create both before writing.
        const QString file = m_dir->filePath(QStringLiteral("neu/tiefer/OskerunUpdates.ini"));
        InstallationRegistry(file).record(QStringLiteral("quendra"), QStringLiteral("/q/"));
        QCOMPARE(readBytes(file), QByteArray("quendra=/q/\r\n"));
    }

    void lockedTheWholeTimeGivesTheMessage()
    {
        const QByteArray content("a=1\r\nquendra=/alt/\r\n");
        writeBytes(m_file, content);
        InstallationRegistry registry(m_file);
        HeldLock other(registry.lockFile());
        QVERIFY(other.held());
        // The lock is held for the whole call, so all 100 attempts fail; a zero wait between them
        // keeps the test fast.
        registry.setLockAttempts(100, std::chrono::milliseconds(0));
        try {
            registry.record(QStringLiteral("quendra"), QStringLiteral("/neu/"));
            QFAIL("a write under another program's lock");
        } catch (const QuendraError &error) {
            QCOMPARE(error.message(), QStringLiteral("Auf die ZQV-Konfigurationsdatei konnte nicht zugegriffen werden."));
        }
        // A write that never got the lock leaves the bytes as they were.
        QCOMPARE(readBytes(m_file), content);
    }

    void folderWindows1252CannotHoldIsReported()
    {
        const QByteArray content("b\xfc" "ro=C:\\\r\n");
        writeBytes(m_file, content);
        try {
            // The file is not UTF-8, so the line would have to be Windows-1252, which cannot hold
            // this character. record must throw and change nothing.
            InstallationRegistry(m_file).record(QStringLiteral("quendra"), QStringLiteral("/home/\u4e2d/"));
            QFAIL("a folder Windows-1252 cannot hold was written");
        } catch (const QuendraError &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Die ZQV-Konfigurationsdatei konnte nicht geschrieben werden: ")),
                     qPrintable(error.message()));
        }
        QCOMPARE(readBytes(m_file), content);
    }

    // Twenty programs ending at the same moment: every line arrives, none twice.
    void twentyProcessesLoseNoLine()
    {
        writeBytes(m_file, QByteArray("fremd=/opt/fremd/\r\n"));
        constexpr int Count = 20;
        std::vector<std::unique_ptr<QProcess>> processes;
        // All helpers start before any is waited for, so their record calls overlap. The forwarded
        // error channel puts a helper's German message into the test log.
        for (int i = 0; i < Count; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // REGISTRATION_RECORDER_EXE names the recorder helper, which takes the file, a name
            // and a folder; each process gets its own name and folder.
            process->start(QStringLiteral(REGISTRATION_RECORDER_EXE),
                           {m_file, QStringLiteral("programm%1").arg(i), QStringLiteral("/opt/p%1/").arg(i)});
            processes.push_back(std::move(process));
        }
        for (auto &process : processes) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
        const QByteArray bytes = readBytes(m_file);
        QVERIFY(bytes.endsWith("\r\n"));
        // Splitting on '\n' leaves an empty last element after the final CR LF. Each remaining
        // line must end in '\r', which is chopped before comparing.
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast();   // after the last line break
        for (QByteArray &line : lines) {
            QVERIFY(line.endsWith('\r'));
            line.chop(1);
        }
        // One foreign line plus twenty new ones. With each name found exactly once, no writer
        // overwrote another's line and none was added twice; the foreign line must also stay
        // first.
        QCOMPARE(lines.size(), Count + 1);
        QCOMPARE(lines.first(), QByteArray("fremd=/opt/fremd/"));
        for (int i = 0; i < Count; ++i)
            QCOMPARE(lines.count(QStringLiteral("programm%1=/opt/p%1/").arg(i).toUtf8()), 1);
    }

    // The program's own entry point: its name and folder, in $XDG_CONFIG_HOME,
    // and only once per run.
    void recordInstallationOncePerRun()
    {
        // The old value and whether the variable was set are saved separately, since unset and
        // empty differ. The scope guard restores it even when a QCOMPARE returns early.
        const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
        const auto restore = qScopeGuard([&] {
            if (hadConfigHome)
                qputenv("XDG_CONFIG_HOME", oldConfigHome);
            else
                qunsetenv("XDG_CONFIG_HOME");
        });

        // With XDG_CONFIG_HOME pointing at the temporary directory, the registration path must be
        // the same file the other tests use.
        QCOMPARE(RegistrationFilePath(), m_file);
        RecordInstallation();
        // The expected line is the executable's file name, '=', its directory with a trailing
        // slash, then CR LF, all in UTF-8.
        const QByteArray expected = (QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u'='
                                     + QCoreApplication::applicationDirPath() + QStringLiteral("/\r\n")).toUtf8();
        QCOMPARE(readBytes(m_file), expected);

        // After the file is removed, a second call in the same process must not write it again, so
        // RecordInstallation acts only once per run.
        QVERIFY(QFile::remove(m_file));
        RecordInstallation();
        QVERIFY(!QFileInfo::exists(m_file));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestRecordInstallation)
#include "tst_recordinstallation.moc"
