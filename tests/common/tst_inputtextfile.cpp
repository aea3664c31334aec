// Reading a text file the user names: only a regular file is read, and no
// more than the limit; everything else is a German error at once, never a
// wait (a pipe without a writer) or a read without end (/dev/zero).
#include "common/Error.h"
#include "common/InputTextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Each slot calls ReadInputTextFile on one prepared name, and each refusal is checked through the
// exact German message of the thrown QuendraError.
class TestInputTextFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusals_data();
    void refusals();
    void readsARegularFile();
    void readsAFileOfExactlyTheLimit();

private:
    // Holds the folder, the fifo and the 2048-byte file made in initTestCase; it lives as long as
    // the test object, so every slot sees the same entries.
    QTemporaryDir m_dir;
};

void TestInputTextFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("ordner")));
    // Creates a named pipe that no process holds open for writing. Opening it for reading would
    // block, so the pipe row passes only if the file type is checked before any open.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    QFile big(m_dir.filePath(QStringLiteral("gross.sql")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // 2048 bytes are above the limit of 1024 in one refusal row, and exactly the limit in
    // readsAFileOfExactlyTheLimit.
    QVERIFY(big.write(QByteArray(2048, 'x')) == 2048);
}

void TestInputTextFile::refusals_data()
{
    QTest::addColumn<QString>("path");       // in the temporary folder unless absolute
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("message");    // "%1" stands for the path

    const qint64 limit = MaxInputTextFileBytes;
    QTest::newRow("missing") << QStringLiteral("fehlt.sql") << limit << QStringLiteral("Die Datei %1 gibt es nicht.");
    QTest::newRow("folder") << QStringLiteral("ordner") << limit << QStringLiteral("%1 ist ein Verzeichnis, keine Datei.");
    QTest::newRow("pipe without a writer")
        << QStringLiteral("pipe") << limit
        << QStringLiteral("%1 ist keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Socket) und wird nicht gelesen.");
    QTest::newRow("endless device")
        << QStringLiteral("/dev/zero") << limit
        << QStringLiteral("%1 ist keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Socket) und wird nicht gelesen.");
    // With the limit at 1024, the message shows the 2048-byte file as 1 MB and the limit as 0 MB.
    QTest::newRow("larger than the limit")
        << QStringLiteral("gross.sql") << qint64(1024)
        << QStringLiteral("Die Datei %1 ist zu groß (1 MB, höchstens 0 MB).");
}

void TestInputTextFile::refusals()
{
    QFETCH(QString, path);
    QFETCH(qint64, limit);
    QFETCH(QString, message);
    // /dev/zero is absolute and is used as it stands; every other row is joined to the temporary
    // folder, and the same full name fills "%1".
    const QString fileName = QDir::isAbsolutePath(path) ? path : m_dir.filePath(path);
    try {
        ReadInputTextFile(fileName, limit);
        // Reached only when ReadInputTextFile returns, which no row may do.
        QFAIL("no error");
    } catch (const QuendraError &error) {
        QCOMPARE(error.message(), message.arg(fileName));
    }
}

void TestInputTextFile::readsARegularFile()
{
    const QString fileName = m_dir.filePath(QStringLiteral("skript.sql"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("select 1;\r\nselect 2;\r\n") > 0);
    file.close();
    // The bytes come back unchanged, CR LF pairs included, with no decoding and no line
    // conversion.
    QCOMPARE(ReadInputTextFile(fileName), QByteArray("select 1;\r\nselect 2;\r\n"));
}

void TestInputTextFile::readsAFileOfExactlyTheLimit()
{
    // A size equal to the limit is read in full, so the limit is inclusive.
    QCOMPARE(ReadInputTextFile(m_dir.filePath(QStringLiteral("gross.sql")), 2048).size(), 2048);
}

QTEST_GUILESS_MAIN(TestInputTextFile)
#include "tst_inputtextfile.moc"
