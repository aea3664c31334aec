#pragma once

// A MariaDB server of a test program's own, in a temporary folder, on a free
// port of 127.0.0.1, started and stopped with the test command's script: for
// the tests that kill or freeze a server (SIGKILL, SIGSTOP), which must never
// happen to the shared one. A frozen server is let go again (SIGCONT) when
// the server is stopped, and by ResumeAtEnd whatever way a test ends.

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

class PrivateMariaDbServer
{
public:
    PrivateMariaDbServer() = default;
    ~PrivateMariaDbServer() { stop(); }
    PrivateMariaDbServer(const PrivateMariaDbServer &) = delete;
    PrivateMariaDbServer &operator=(const PrivateMariaDbServer &) = delete;

    bool start();
    // Starts the server again on its data and port after it was killed.
    bool restart();
    void stop();

    pid_t pid() const;
    // Kills the server (SIGKILL) and waits until it is gone.
    void kill();
    // Freezes the server (SIGSTOP): it keeps its connections and port but no
    // longer answers.
    void freeze();
    void resume();

    // host:port;database;user;password of the test user's database.
    QString connectionText() const;

private:
    QString socket() const;
    int runScript(const QString &action);

    QTemporaryDir m_dir;
    QString m_port;
    bool m_running = false;
    bool m_frozen = false;
    bool m_killed = false;
};

// Lets a frozen server go again whatever way the test function ends.
struct ResumeAtEnd {
    PrivateMariaDbServer &server;
    ~ResumeAtEnd() { server.resume(); }
};
