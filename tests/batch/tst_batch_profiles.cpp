#include "BatchDataSupport.h"
#include "common/Error.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/DatabaseOpener.h"
#include "profiles/ProfileChoiceList.h"
#include "profiles/ProfileLineCases.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The profile lines that the core opener's test prepares run here through
// both ways of opening a profile: the opener as the main window calls it
// (read with the chooser's list, prepare, open) and quendra-batch
// --profile/--name. Both must open the same database or fail with the same
// German text. Lines for other servers fail to open here, which is what
// they must then do alike.

using namespace BatchDataSupport;

class TestBatchProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameOutcomeAsTheWindow_data();
    void sameOutcomeAsTheWindow();

private:
    QString windowOutcome(const QString &path, const QString &key);

    QTemporaryDir m_dir;
    QString m_database;
    int m_fileNumber = 0;
};

void TestBatchProfiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    // The child processes inherit the private lock folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    m_database = m_dir.filePath(QStringLiteral("profiles.fdb"));
    CreateFirebirdDatabase(m_database, QStringLiteral("WIN1252"));
    SqlConnection connection;
    QVERIFY(DatabaseOpener(connection).openEntry(QStringLiteral(".ib"), m_database));
    connection.executeDirect(QStringLiteral("create table ARTIKEL (NR integer)"));
    connection.close();
}

// What the main window ends with for the profile of `key`: "geöffnet", or
// the text of its error box (line breaks as a terminal shows them), or
// nothing at all for an empty connection text.
QString TestBatchProfiles::windowOutcome(const QString &path, const QString &key)
{
    SqlConnection connection;
    DatabaseOpener opener(connection);
    ProfileChoiceList profiles;
    QString outcome;
    try {
        profiles.load(path);
        const auto row = std::find_if(profiles.rows().begin(), profiles.rows().end(), [&](const auto &r) {
            return ProfileChoiceList::keyOf(r).compare(key, Qt::CaseInsensitive) == 0;
        });
        if (row == profiles.rows().end())
            return QStringLiteral("kein Profil %1").arg(key);
        const std::optional<PreparedConnection> prepared = opener.prepareProfile(profiles, *row);
        if (!prepared)
            return QString();
        try {
            opener.openProfile(*prepared);
            outcome = QStringLiteral("geöffnet");
        } catch (const QuendraError &error) {
            outcome = DatabaseOpener::OpenErrorText(error.message());
        }
    } catch (const QuendraError &error) {
        outcome = error.message();
    }
    connection.close();
    return outcome.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void TestBatchProfiles::sameOutcomeAsTheWindow_data()
{
    ProfileLineCases::addColumns();
    ProfileLineCases::addRows();
}

void TestBatchProfiles::sameOutcomeAsTheWindow()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, kind);
    QFETCH(QString, database);
    QFETCH(QString, error);

    section.replace(QStringLiteral("{DB}"), m_database);
    const QString path = m_dir.filePath(QStringLiteral("profile%1.ini").arg(++m_fileNumber));
    QVERIFY(writeBytes(path, ("[Datenbanken]\n" + section).toUtf8()));

    const QString window = windowOutcome(path, key);
    if (kind == ProfileLineCases::Fails)
        QCOMPARE(window, error);
    if (kind == int(dkInterbase) && database == QStringLiteral("{DB}"))
        QCOMPARE(window, QStringLiteral("geöffnet"));
    if (kind == ProfileLineCases::NothingPrepared)
        QCOMPARE(window, QString());

    const BatchRun run = runBatch({QStringLiteral("tables"), QStringLiteral("--profile"), path,
                                   QStringLiteral("--name"), key});
    if (window == QStringLiteral("geöffnet")) {
        QVERIFY2(run.exitCode == 0, describe(run));
        QCOMPARE(run.out, QStringLiteral("ARTIKEL\n"));
    } else if (window.isEmpty()) {
        // The window does nothing; the tool has to say why it did nothing.
        QVERIFY2(run.exitCode == 1, describe(run));
        QCOMPARE(run.err, QStringLiteral("Das Profil %1 hat keinen Verbindungstext.\n").arg(key));
    } else {
        QVERIFY2(run.exitCode == 1, describe(run));
        QCOMPARE(run.err, window + u'\n');
    }
}

QTEST_GUILESS_MAIN(TestBatchProfiles)
#include "tst_batch_profiles.moc"
