#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The ordered parameter list of a connection: entries "Name=Value" in the
// order they were assigned. Names match without regard to letter case;
// assigning an empty value removes the entry.
class ConnectionParams
{
public:
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }

    // Sets the entry (keeping its place) or appends it; an empty value removes it.
    void setValue(const QString &name, const QString &value);
    QString value(const QString &name) const;
    bool contains(const QString &name) const;

    // "Name=Value" lines in order.
    QStringList toStringList() const;
    const std::vector<std::pair<QString, QString>> &entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// What a connection is told before it opens: the driver layer's names and the
// parameter list. The driver library name selects the backend (see
// DriverRegistry) and is what the database-kind detection reads back.
struct TConnectionSettings {
    QString connectionName;
    QString driverName;
    QString libraryName;     // the driver library: selects our backend
    QString vendorLib;       // the client library the backend loads
    QString getDriverFunc;   // kept for the kind detection and display
    bool loginPrompt = false;
    ConnectionParams params;
    // How long an open may wait for the server before it fails (every
    // backend honours it; see ConnectTimeout.h).
    int connectTimeoutSeconds = 15;
};
