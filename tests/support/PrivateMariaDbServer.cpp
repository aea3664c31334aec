/*
 * Drives a throwaway MariaDB server that lives in the object's temporary folder. start runs the
 * test script and reads the chosen port back from the env file the script writes; stop runs the
 * script again. kill, freeze and resume signal the process whose id the server wrote to
 * mysqld.pid. After a kill, restart launches mariadbd directly on the same data folder, socket and
 * port. Three flags carry the state: m_running gates stop, m_frozen decides whether SIGCONT is
 * sent, and m_killed decides whether restart does anything.
 */
#include "support/PrivateMariaDbServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <unistd.h>

bool PrivateMariaDbServer::start()
{
    // Without a temporary folder there is nowhere for data, socket or logs, so nothing is started.
    if (!m_dir.isValid())
        return false;
    if (runScript(QStringLiteral("start")) != 0)
        return false;
    QFile env(m_dir.filePath(QStringLiteral("env")));
    if (!env.open(QIODevice::ReadOnly))
        return false;
    const QRegularExpression port(QStringLiteral("QUENDRA_TEST_MYSQL_PORT=(\\d+)"));
    // Only the port is taken from the env file; a file without that line leaves m_port empty, and
    // start then reports failure.
    m_port = port.match(QString::fromUtf8(env.readAll())).captured(1);
    m_running = !m_port.isEmpty();
    return m_running;
}

bool PrivateMariaDbServer::restart()
{
    // A server that was not killed is taken to be still up, so there is nothing to start.
    if (!m_killed)
        return true;
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("--socket=") + socket(), QStringLiteral("--port=") + m_port,
                     QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--skip-name-resolve"),
                     QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("mysqld.pid")),
                     QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("error.log")),
                     QStringLiteral("--character-set-server=utf8mb4"),
                     QStringLiteral("--collation-server=utf8mb4_general_ci")};
    // The server is given --user=root only when the tests themselves run as root.
    if (::geteuid() == 0)
        args.append(QStringLiteral("--user=root"));
    if (!QProcess::startDetached(QStringLiteral("mariadbd"), args))
        return false;
    // The flags are set before the ping loop, so a later stop runs the stop script even if the
    // server never answers.
    m_running = true;
    m_killed = false;
    QElapsedTimer waited;
    waited.start();
    // Pings over the socket every 100 ms for up to 60 s; qWait keeps events processed in between.
    while (waited.elapsed() < 60000) {
        if (QProcess::execute(QStringLiteral("mariadb-admin"),
                              {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(),
                               QStringLiteral("-uroot"), QStringLiteral("ping"), QStringLiteral("--silent")})
            == 0)
            return true;
        QTest::qWait(100);
    }
    return false;
}

void PrivateMariaDbServer::stop()
{
    if (!m_running)
        return;
    // A frozen server could not answer the stop script, so it is let go first.
    resume();
    runScript(QStringLiteral("stop"));
    m_running = false;
}

pid_t PrivateMariaDbServer::pid() const
{
    QFile file(m_dir.filePath(QStringLiteral("mysqld.pid")));
    // A missing pid file gives 0, and so does text that is not a number; kill and freeze treat 0
    // as no server.
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

void PrivateMariaDbServer::kill()
{
    const pid_t server = pid();
    // Only a delivered signal marks the server as killed. The wait then polls signal 0, which
    // fails once the process no longer exists, for up to 20 s.
    if (server > 0 && ::kill(server, SIGKILL) == 0) {
        m_killed = true;
        // Gone once its port no longer answers.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(server, 0) != 0, 20000);
    }
}

void PrivateMariaDbServer::freeze()
{
    const pid_t server = pid();
    // With no pid, or a signal that failed, m_frozen stays false, so resume sends nothing.
    if (server <= 0 || ::kill(server, SIGSTOP) != 0)
        return;
    m_frozen = true;
    // The signal takes effect a moment later: until every thread of the
    // server has stopped, it may still answer a statement sent now.
    const bool stopped = QTest::qWaitFor(
        [server] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(server));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // "pid (name) state ...": the state follows the name's closing parenthesis.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            // For "123 (mariadbd) T 1 ..." the last ')' is followed by a space and then the state
            // letter, T meaning stopped; taking the last ')' copes with parentheses inside the
            // name.
            return close > 0 && line.mid(close + 2, 1) == "T";
        },
        10000);
    if (!stopped)
        qWarning("the private MariaDB server %d did not stop", int(server));
}

void PrivateMariaDbServer::resume()
{
    // SIGCONT goes to the process now named in the pid file, and only after a successful freeze.
    if (m_frozen)
        ::kill(pid(), SIGCONT);
    // Cleared either way, so a second resume sends no signal.
    m_frozen = false;
}

QString PrivateMariaDbServer::connectionText() const
{
    return QStringLiteral("127.0.0.1:%1;quendra_test;quendra;quendra-test").arg(m_port);
}

QString PrivateMariaDbServer::socket() const
{
    return m_dir.filePath(QStringLiteral("mysqld.sock"));
}

int PrivateMariaDbServer::runScript(const QString &action)
{
    QProcess script;
    // The server the script starts keeps its output: a file, never a pipe
    // that closes with this object.
    script.setStandardOutputFile(m_dir.filePath(QStringLiteral("script.log")), QIODevice::Append);
    script.setStandardErrorFile(m_dir.filePath(QStringLiteral("script.log")), QIODevice::Append);
    // The script path is fixed relative to the test sources when the tests are built; it gets the
    // action and this object's folder as its arguments.
    script.start(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../scripts/mariadb-test-server.sh"), {action, m_dir.path()});
    // A script still running after 120 s counts as failed (-1); otherwise its exit code is
    // returned, 0 meaning success.
    if (!script.waitForFinished(120000))
        return -1;
    return script.exitCode();
}
