// Which lock folder the embedded engine gets: its default unless another
// user's process made that one unusable for us.
#include "db/firebird/FirebirdLockFolder.h"

#include <QTest>

// Checks the decision FirebirdLockFolderFor makes from the folder states set in each row, then
// that UseUsableFirebirdLockFolder leaves a lock folder given in the environment alone.
class TstFirebirdLockFolder : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<bool>("variableSet");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("expected");

        // An empty expected folder means the engine keeps its default folder.
        QTest::newRow("default folder not there yet") << false << false << false << "/run/user/1000" << "";
        QTest::newRow("default folder usable") << false << true << true << "/run/user/1000" << "";
        // Only a default folder that exists but cannot be used leads to another folder, placed
        // under the runtime folder when there is one.
        QTest::newRow("another user's folder") << false << true << false << "/run/user/1000"
                                               << "/run/user/1000/quendra-firebird";
        // Without a runtime folder the replacement goes under the cache folder instead.
        QTest::newRow("no runtime folder") << false << true << false << ""
                                           << "/home/anna/.cache/quendra/firebird-lock";
        // A variable that is set wins even when the default folder is unusable.
        QTest::newRow("FIREBIRD_LOCK given") << true << true << false << "/run/user/1000" << "";
    }

    void choice()
    {
        QFETCH(bool, variableSet);
        QFETCH(bool, exists);
        QFETCH(bool, usable);
        QFETCH(QString, runtime);
        QFETCH(QString, expected);
        FirebirdLockChoice choice;
        choice.lockVariableSet = variableSet;
        choice.defaultFolderExists = exists;
        choice.defaultFolderUsable = usable;
        choice.runtimeFolder = runtime;
        choice.cacheFolder = QStringLiteral("/home/anna/.cache");
        QCOMPARE(FirebirdLockFolderFor(choice), expected);
    }

    // A lock folder the caller set is never replaced.
    void givenVariableIsKept()
    {
        // This changes the environment of the test process for the rest of the run.
        qputenv("FIREBIRD_LOCK", "/srv/eigene-sperren/");
        UseUsableFirebirdLockFolder();
        QCOMPARE(qgetenv("FIREBIRD_LOCK"), QByteArray("/srv/eigene-sperren/"));
    }
};

QTEST_GUILESS_MAIN(TstFirebirdLockFolder)
#include "tst_firebirdlockfolder.moc"
