#pragma once

#include <QString>

// The Firebird client waits for the TCP connect to a server for as long as
// the system does (minutes when the server's accept queue is full or its
// packets are dropped); its connect timeout only covers the reply after it.
// The probe connects to the server's port first, with the timeout, and
// throws DbError with the German timeout text when that does not succeed in
// time. A refused or unresolvable address is left to the client to report.
// A local database name (a path, a drive letter) needs no probe.
void ProbeFirebirdServer(const QString &database, int timeoutSeconds);

// The host and port (or service name) a database name reaches, or an empty
// host for a local database: "host:path", "host/port:path", "[v6]/port:path",
// "inet://host:port/path".
struct FirebirdServerAddress {
    QString host;
    QString service = QStringLiteral("3050");
};
FirebirdServerAddress FirebirdServerOf(const QString &database);
