/*
 * Tests the start-up password. The PBKDF2-SHA256 derivation and the constant-time comparison are
 * checked against fixed vectors. StartupPassword::load reads a [Startup] check value (salt,
 * iterations, hash) and must refuse a missing, broken or out-of-range one with a QuendraError.
 * Further tests cover the shell tool that writes such entries, the NoPassword switch read by
 * StartupGateEnabled, where the defaults file is looked up, and the three attempts of StartupGate.
 * Prepared files come from the startup folder of the test data; rows that need a broken file write
 * it into a temporary folder through writeText.
 */
#include "app/StartupGate.h"
#include "app/StartupPassword.h"
#include "common/Error.h"
#include "common/Pbkdf2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QUENDRA_TEST_DATA must be a string literal, since it is joined with "/startup" at compile time.
const QString StartupData = QStringLiteral(QUENDRA_TEST_DATA "/startup");

// A QVERIFY or QCOMPARE that fails here records the failure and returns from this helper only; the
// calling test goes on, already marked failed.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write counts as a failure, so no test reads a file that holds only part of its text.
    QCOMPARE(file.write(text), text.size());
}

} // namespace

class TestStartupPassword : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2_data()
    {
        // length is the number of bytes asked for, and hex is the expected result in lower-case
        // hex.
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("hex");
        // RFC 7914, section 11.
        QTest::newRow("RFC 7914, two blocks") << QByteArray("passwd") << QByteArray("salt") << 1 << 64
                                              << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                                            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        // The following were computed with Python's hashlib.pbkdf2_hmac.
        QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                                         << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        // 40 bytes is more than one 32-byte SHA-256 block, so the result is a whole first block
        // followed by the first 8 bytes of the second.
        QTest::newRow("cut second block") << QByteArray("pass") << QByteArray("saltsalt") << 2 << 40
                                          << QByteArray("036aae07acef3bfc4a358387ddc2aa688e5604b8aacb0cd8672d7b380a95b017fad98e8739cc31ee");
        // The password is passed as the UTF-8 bytes of a text with non-ASCII characters, and the
        // salt as two raw bytes.
        QTest::newRow("UTF-8 password") << QStringLiteral("vüzk€").toUtf8() << QByteArray("\x01\x02") << 3 << 32
                                        << QByteArray("d13b8fc922e5a887f005ff1516d5cfad843ec7eeaac5e2c4bda2884293aacd35");
    }
    void pbkdf2()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(int, length);
        QFETCH(QByteArray, hex);
        // toHex writes lower-case digits, so the expected strings must be lower case too.
        QCOMPARE(Pbkdf2Sha256(password, salt, iterations, length).toHex(), hex);
    }

    void equalInConstantTime_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        // The lengths are given explicitly: without them the leading zero byte would end the
        // literal and both arrays would be empty.
        QTest::newRow("same") << QByteArray("\x00\x01\xff", 3) << QByteArray("\x00\x01\xff", 3) << true;
        QTest::newRow("last byte") << QByteArray("abcd") << QByteArray("abce") << false;
        QTest::newRow("first byte") << QByteArray("xbcd") << QByteArray("abcd") << false;
        QTest::newRow("one bit") << QByteArray("\x80", 1) << QByteArray("\x00", 1) << false;
        // Arrays of different length must compare unequal even where the shorter is a prefix of
        // the longer.
        QTest::newRow("prefix") << QByteArray("abc") << QByteArray("abcd") << false;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
    }
    void equalInConstantTime()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QCOMPARE(EqualInConstantTime(a, b), equal);
        // Both orders are checked, so the result cannot depend on which argument is longer or
        // comes first.
        QCOMPARE(EqualInConstantTime(b, a), equal);
    }

    // Exactly, case-sensitive, whole text.
    void matches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("right") << "vuzk" << true;
        QTest::newRow("capitals") << "VUZK" << false;
        QTest::newRow("one capital") << "Vuzk" << false;
        // An empty entry must never match.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing blank") << "vuzk " << false;
        QTest::newRow("leading blank") << " vuzk" << false;
        QTest::newRow("prefix") << "vuz" << false;
        QTest::newRow("longer") << "vuzkk" << false;
    }
    void matches()
    {
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // The check value in this file belongs to the text of the "right" row; every other row
        // differs from that text in one small way.
        const StartupPassword password = StartupPassword::load(StartupData + QStringLiteral("/quendra-defaults.ini"));
        QCOMPARE(password.matches(typed), matches);
    }

    void checkValueOfAnotherPassword()
    {
        // This file holds a check value made from another password, so the text that matches the
        // first file must now fail.
        const StartupPassword password = StartupPassword::load(StartupData + QStringLiteral("/other-password.ini"));
        QVERIFY(!password.matches(QStringLiteral("vuzk")));
        QVERIFY(password.matches(QStringLiteral("anders")));
    }

    // The defaults file that the build puts beside the program.
    void shippedDefaultsHoldTheProgramsPassword()
    {
        // The path leaves the test data and goes up two folders to the share folder.
        const StartupPassword password = StartupPassword::load(QStringLiteral(QUENDRA_TEST_DATA "/../../share/quendra-defaults.ini"));
        QVERIFY(password.matches(QStringLiteral("vuzk")));
        QVERIFY(!password.matches(QStringLiteral("VUZK")));
    }

    void badCheckValueRefuses_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Valid lines for the three keys; each row leaves one out or spoils one, so that single
        // fault is the only reason for load to refuse.
        const QByteArray salt("PaeoeczbEhby=vp6220l29720k81is7548v4z1m13q8tm\r\n");
        const QByteArray iterations("PasswordIterations=1000\r\n");
        const QByteArray hash("PastgbwrMbbf=1305n7459as5dp0fsm14c7p529gvvc2k99g53yr7b1fl67t013fd1k78i8o0t6wn\r\n");
        // The file has no [Startup] section at all.
        QTest::newRow("no section") << QByteArray("[Defaults]\r\nInterbasePassword=x\r\n");
        QTest::newRow("no salt") << "[Startup]\r\n" + iterations + hash;
        QTest::newRow("no hash") << "[Startup]\r\n" + salt + iterations;
        QTest::newRow("no iterations") << "[Startup]\r\n" + salt + hash;
        QTest::newRow("salt not hex") << "[Startup]\r\nPasswordSalt=zz5860e9\r\n" + iterations + hash;
        QTest::newRow("salt odd length") << "[Startup]\r\nPasswordSalt=abc\r\n" + iterations + hash;
        QTest::newRow("hash too short") << "[Startup]\r\n" + salt + iterations + "PasswordHash=9808f123\r\n";
        QTest::newRow("hash in clear") << "[Startup]\r\n" + salt + iterations + "PasswordHash=vuzk\r\n";
        QTest::newRow("zero iterations") << "[Startup]\r\n" + salt + "PasswordIterations=0\r\n" + hash;
        QTest::newRow("negative iterations") << "[Startup]\r\n" + salt + "PasswordIterations=-5\r\n" + hash;
        QTest::newRow("iterations not a number") << "[Startup]\r\n" + salt + "PasswordIterations=viele\r\n" + hash;
        // An iteration count beyond the accepted range is refused like a zero or negative one.
        QTest::newRow("too many iterations") << "[Startup]\r\n" + salt + "PasswordIterations=20000000\r\n" + hash;
    }
    void badCheckValueRefuses()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quendra-defaults.ini"));
        writeText(file, content);
        try {
            // load must throw; if it returns, QFAIL ends the row as failed.
            StartupPassword::load(file);
            QFAIL("a check value was accepted");
        } catch (const QuendraError &error) {
            // Every kind of bad check value gives the same message, which names the file.
            QCOMPARE(error.message(),
                     QStringLiteral("In der Einstellungsdatei „%1“ fehlt der Prüfwert des Start-Passwords (Abschnitt [Startup]) "
                                    "oder er ist ungültig. Ohne ihn kann das Password nicht geprüft werden.")
                         .arg(file));
        }
    }

    void missingFileRefuses()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quendra-defaults.ini"));
        try {
            StartupPassword::load(file);
            QFAIL("a missing file was accepted");
        } catch (const QuendraError &error) {
            // A missing file has its own message, distinct from the one for a bad check value.
            QCOMPARE(error.message(), QStringLiteral("Die Einstellungsdatei „%1“ fehlt. Ohne sie kann das Password nicht geprüft werden.").arg(file));
        }
        // A folder of that name is no file either.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("quendra-defaults.ini")));
        // A folder at the path is refused as well, with a QuendraError.
        QVERIFY_THROWS_EXCEPTION(QuendraError, StartupPassword::load(file));
    }

    // The tool that makes check values and the program agree.
    void hashToolMakesAMatchingCheckValue()
    {
        QProcess tool;
        // The argument sets the iteration count, which is then looked for in the tool's output.
        tool.start(QStringLiteral(QUENDRA_TEST_DATA "/../../scripts/make-password-hash.sh"), {QStringLiteral("50")});
        // A tool that cannot be started skips the test rather than failing it.
        if (!tool.waitForStarted())
            QSKIP("the hash tool cannot be started");
        // The password goes in on standard input with a trailing newline, as UTF-8 with non-ASCII
        // letters. Closing the write channel ends the input.
        tool.write(QStringLiteral("Grüße 1\n").toUtf8());
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished());
        // The test is skipped only when the tool fails and its error output names python3; any
        // other failure is caught by the next check.
        if (tool.exitCode() != 0 && tool.readAllStandardError().contains("python3"))
            QSKIP("python3 is not available");
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray entries = tool.readAllStandardOutput();
        // The tool writes LF line ends, unlike the CRLF files above, so load must accept both.
        QVERIFY2(entries.startsWith("[Startup]\n"), entries.constData());
        QVERIFY(entries.contains("PasswordIterations=50\n"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quendra-defaults.ini"));
        writeText(file, entries);
        const StartupPassword password = StartupPassword::load(file);
        QVERIFY(password.matches(QStringLiteral("Grüße 1")));
        QVERIFY(!password.matches(QStringLiteral("Grüße 2")));
    }

    void gateSwitch_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("enabled");
        // Only the exact value -1 switches the gate off. Names are matched without letter case,
        // and any other value, section or absence leaves the gate on.
        QTest::newRow("-1 switches it off") << true << QByteArray("[Common]\r\nNoPassword=-1\r\n") << false;
        QTest::newRow("names in other letter case") << true << QByteArray("[COMMON]\r\nnopassword=-1\r\n") << false;
        QTest::newRow("1") << true << QByteArray("[Common]\r\nNoPassword=1\r\n") << true;
        QTest::newRow("True") << true << QByteArray("[Common]\r\nNoPassword=True\r\n") << true;
        QTest::newRow("0") << true << QByteArray("[Common]\r\nNoPassword=0\r\n") << true;
        QTest::newRow("empty") << true << QByteArray("[Common]\r\nNoPassword=\r\n") << true;
        // -1.0 and -10 are not read as -1, so the value is compared as an exact text or whole
        // number.
        QTest::newRow("-1.0") << true << QByteArray("[Common]\r\nNoPassword=-1.0\r\n") << true;
        QTest::newRow("-10") << true << QByteArray("[Common]\r\nNoPassword=-10\r\n") << true;
        QTest::newRow("other section") << true << QByteArray("[Andere]\r\nNoPassword=-1\r\n") << true;
        QTest::newRow("missing key") << true << QByteArray("[Common]\r\nX=-1\r\n") << true;
        QTest::newRow("missing file") << false << QByteArray() << true;
    }
    void gateSwitch()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, content);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("quendra.ini"));
        if (fileExists)
            writeText(file, content);
        // true means the password must be asked for.
        QCOMPARE(StartupGateEnabled(file), enabled);
    }

    // Beside the executable, never a parent folder: the program ini path
    // rules and the database defaults lookup do not apply here.
    void defaultsFileIsBesideTheProgram()
    {
        // The expected path is built from the folder of the running test binary.
        QCOMPARE(StartupDefaultsFile(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quendra-defaults.ini")));
    }

    void threeAttempts_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("verdicts");
        // The verdicts are kept as ints so the column can be a QList<int>; submit's result is cast
        // the same way for the comparison.
        const int granted = int(StartupGate::Verdict::Granted);
        const int again = int(StartupGate::Verdict::TryAgain);
        const int refused = int(StartupGate::Verdict::Refused);
        QTest::newRow("right at once") << QStringList{"vuzk"} << QList<int>{granted};
        QTest::newRow("wrong, wrong, right") << QStringList{"a", "b", "vuzk"} << QList<int>{again, again, granted};
        // The password in capitals counts as a wrong attempt, and the third wrong one is refused.
        QTest::newRow("wrong three times") << QStringList{"a", "VUZK", "c"} << QList<int>{again, again, refused};
        // Empty entries are not ignored: each one uses up an attempt.
        QTest::newRow("empty entries use up attempts") << QStringList{"", "", ""} << QList<int>{again, again, refused};
    }
    void threeAttempts()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, verdicts);
        // Each row gets a new gate, so the attempt count starts at zero.
        StartupGate gate(StartupPassword::load(StartupData + QStringLiteral("/quendra-defaults.ini")));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(int(gate.submit(entries.at(i))), verdicts.at(i));
            // After the i-th entry (0-based) attempts reports i + 1, wrong or right.
            QCOMPARE(gate.attempts(), int(i + 1));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartupPassword)
#include "tst_startuppassword.moc"
