/*
 * GetWindowsUserName yields the current user's name on this system. UserNameForUid gives the
 * passwd name of a uid, or the uid in decimal when the user database has no entry. The tests
 * compare against the id tool and check a known and an unknown uid, and that the name is never
 * empty and at most 255 characters long.
 */
#include "common/UserName.h"

#include <QProcess>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

class TestUserName : public QObject
{
    Q_OBJECT

private slots:
    // `id -un` asks the system by another road than the code under test.
    void currentUserMatchesIdTool()
    {
        QProcess id;
        id.start(QStringLiteral("id"), {QStringLiteral("-un")});
        if (!id.waitForStarted())
            QSKIP("id is not available");
        QVERIFY(id.waitForFinished());
        // id exits with a nonzero code when the current uid has no name, and the slot is then
        // skipped.
        if (id.exitCode() != 0)
            QSKIP("the current user has no name in the user database");
        const QString expected = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(GetWindowsUserName(), expected);
    }

    void knownUid_data()
    {
        QTest::addColumn<uint>("uid");
        QTest::addColumn<QString>("name");
        QTest::newRow("root") << 0u << QStringLiteral("root");
        // A uid far above any account of a Debian system: no passwd entry.
        QTest::newRow("no entry") << 3999999937u << QStringLiteral("3999999937");
    }
    void knownUid()
    {
        QFETCH(uint, uid);
        QFETCH(QString, name);
        // The unknown-uid row holds only where getpwuid finds nothing, so it is skipped on a
        // system that has that uid.
        if (uid != 0 && ::getpwuid(uid))
            QSKIP("this system has an entry for the test uid");
        QCOMPARE(UserNameForUid(uid), name);
    }

    void neverEmptyNorTooLong()
    {
        const QString name = GetWindowsUserName();
        QVERIFY(!name.isEmpty());
        QVERIFY(name.size() <= 255);
    }
};

QTEST_GUILESS_MAIN(TestUserName)
#include "tst_username.moc"
