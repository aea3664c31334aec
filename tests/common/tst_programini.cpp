/*
 * ProgramIniPath chooses where the program's ini lives. It puts it beside the executable, named
 * after it with the last extension replaced by ".ini", when that folder exists, is a folder,
 * passes the writable check and is not the install layout's binary folder; otherwise it uses
 * "quendra/quendra.ini" under the config home and creates that folder but not the file.
 * ConfigHomePath takes XDG_CONFIG_HOME only when it is absolute, drops a trailing slash, and else
 * falls back to HOME plus "/.config". EnvironmentGuard saves and restores each variable a slot
 * changes, and m_dir is one temporary folder shared by all rows.
 */
#include "common/ProgramIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Sets an environment variable for one scope and restores it afterwards.
class EnvironmentGuard
{
public:
    // Keeps whether the variable was set as well as its value, because a variable set to an empty
    // value and one that is unset are restored in different ways.
    explicit EnvironmentGuard(const char *name) : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvironmentGuard()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the same variable a second time when it is destroyed, possibly over a
    // later change.
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; every use here passes a string
    // literal.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

class TestProgramIni : public QObject
{
    Q_OBJECT

private slots:
    void configHome_data();
    void configHome();
    void besideWritableExecutable_data();
    void besideWritableExecutable();
    void inConfigHomeOtherwise_data();
    void inConfigHomeOtherwise();
    void relativeExecutablePath();

private:
    QTemporaryDir m_dir;
};

void TestProgramIni::configHome_data()
{
    QTest::addColumn<bool>("setXdg");
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute") << true << QByteArray("/srv/konfig") << "/srv/konfig";
    QTest::newRow("trailing slash") << true << QByteArray("/srv/konfig/") << "/srv/konfig";
    // A variable set to an empty value counts as not set, and the path falls back to HOME.
    QTest::newRow("empty") << true << QByteArray() << "/home/techniker/.config";
    QTest::newRow("relative is ignored") << true << QByteArray("konfig") << "/home/techniker/.config";
    QTest::newRow("unset") << false << QByteArray() << "/home/techniker/.config";
}

void TestProgramIni::configHome()
{
    QFETCH(bool, setXdg);
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    // The guards come first because QCOMPARE returns from the slot on failure; the destructors
    // then still restore HOME and XDG_CONFIG_HOME.
    EnvironmentGuard home("HOME");
    EnvironmentGuard config("XDG_CONFIG_HOME");
    qputenv("HOME", "/home/techniker");
    if (setXdg)
        qputenv("XDG_CONFIG_HOME", xdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(ConfigHomePath(), expected);
}

void TestProgramIni::besideWritableExecutable_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("ini");

    QTest::newRow("no extension") << "bin" << "quendra" << "quendra.ini";
    QTest::newRow("extension replaced") << "bin" << "quendra.exe" << "quendra.ini";
    // Only the text after the last dot of the file name is replaced, so "quendra.bin.exe" keeps
    // ".bin".
    QTest::newRow("last extension only") << "bin" << "quendra.bin.exe" << "quendra.bin.ini";
    QTest::newRow("dot in folder name") << "v1.2" << "quendra" << "quendra.ini";
    // A file name that starts with a dot has no extension, so the whole name gets ".ini" appended.
    // A dot in the folder name, as in "v1.2", is never touched.
    QTest::newRow("hidden file name") << "bin" << ".quendra" << ".quendra.ini";
}

void TestProgramIni::besideWritableExecutable()
{
    QFETCH(QString, folder);
    QFETCH(QString, executable);
    QFETCH(QString, ini);
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(folder));
    const QString dir = m_dir.filePath(folder);
    EnvironmentGuard config("XDG_CONFIG_HOME");
    // A config home is set, so a result beside the executable shows that a writable folder there
    // wins over it.
    qputenv("XDG_CONFIG_HOME", "/srv/konfig");
    QCOMPARE(ProgramIniPath(dir + u'/' + executable), dir + u'/' + ini);
}

void TestProgramIni::inConfigHomeOtherwise_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("folder is a file") << "file";
    QTest::newRow("no executable path") << "empty";
    // Root writes into read-only folders; the injected check stands in for
    // an install the process may not write to, for every user.
    QTest::newRow("not writable for the process") << "refused";
    // An installed program's folder is writable for root, yet never holds the ini.
    QTest::newRow("installed, folder writable") << "installed";
    // Root could still write into the read-only folder, so this row is added only for other users.
    if (::geteuid() != 0)
        QTest::newRow("read-only folder") << "read-only";
}

void TestProgramIni::inConfigHomeOtherwise()
{
    QFETCH(QString, kind);
    QVERIFY(m_dir.isValid());
    QString executable;
    QString readOnlyFolder;
    if (kind == QLatin1String("missing")) {
        executable = m_dir.filePath(QStringLiteral("nicht/da/quendra"));
    } else if (kind == QLatin1String("file")) {
        QFile file(m_dir.filePath(QStringLiteral("eine-datei")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The executable's "folder" is a regular file, not a folder.
        executable = file.fileName() + QStringLiteral("/quendra");
    } else if (kind == QLatin1String("refused")) {
        executable = m_dir.filePath(QStringLiteral("quendra"));
    } else if (kind == QLatin1String("installed")) {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("usr/bin")));
        executable = m_dir.filePath(QStringLiteral("usr/bin/quendra"));
        QVERIFY(FolderIsWritable(m_dir.filePath(QStringLiteral("usr/bin"))));
    } else if (kind == QLatin1String("read-only")) {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("nur-lesen")));
        readOnlyFolder = m_dir.filePath(QStringLiteral("nur-lesen"));
        QVERIFY(QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        executable = readOnlyFolder + QStringLiteral("/quendra");
    }
    EnvironmentGuard config("XDG_CONFIG_HOME");
    const QString configHome = m_dir.filePath(QStringLiteral("konfig"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    QStringList asked;
    const QString path = kind == QLatin1String("refused")
        ? ProgramIniPath(executable, [&asked](const QString &folder) {
              asked.append(folder);
              return false;
          })
        : kind == QLatin1String("installed")
        ? ProgramIniPath(executable, FolderIsWritable,
                         InstallLayout{m_dir.filePath(QStringLiteral("usr/bin")), m_dir.filePath(QStringLiteral("usr/share/quendra"))})
        : ProgramIniPath(executable);
    // Write permission comes back before the QCOMPARE, because a failed compare returns at once
    // and the folder would otherwise stay read-only inside the temporary directory.
    if (!readOnlyFolder.isEmpty())
        QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(path, configHome + QStringLiteral("/quendra/quendra.ini"));
    if (kind == QLatin1String("refused"))
        QCOMPARE(asked, QStringList(m_dir.path()));
    // The folder is there, so that the ini can be written (with its temporary file beside it).
    QVERIFY(QFileInfo(configHome + QStringLiteral("/quendra")).isDir());
    // Only the folder is created; ProgramIniPath does not write the ini itself.
    QVERIFY(!QFileInfo::exists(path));
    // Removed so the next row starts without the folder, and its isDir check shows that that row's
    // own call created it.
    QVERIFY(QDir(configHome).removeRecursively());
}

void TestProgramIni::relativeExecutablePath()
{
    QVERIFY(m_dir.isValid());
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // A bare name is taken relative to the current directory at the time of the call.
    const QString path = ProgramIniPath(QStringLiteral("quendra"));
    // Restored before the compare, which returns from the slot on failure.
    QDir::setCurrent(old);
    QCOMPARE(path, QDir(m_dir.path()).filePath(QStringLiteral("quendra.ini")));
}

QTEST_GUILESS_MAIN(TestProgramIni)
#include "tst_programini.moc"
