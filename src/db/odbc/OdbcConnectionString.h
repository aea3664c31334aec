#pragma once

#include "db/ConnectionParams.h"

#include <QString>
#include <utility>
#include <vector>

// What the backend connects with: the DSN-less connection text for the
// driver manager and what the messages and the table list need to know.
struct OdbcConnectionText {
    QString text;        // "DRIVER={FreeTDS};SERVER=…;…" (holds the password)
    QString driverName;  // the ODBC driver named in the text; empty with a DSN
    QString dataSource;  // the DSN named in the base text, if any
    QString tableSchema; // the schema the table list is restricted to; empty: any
};

// Builds the connection text of the ODBC kinds from the connection's
// parameter list. One builder serves both kinds; their differences are a
// row each in a small table (OdbcConnectionString.cpp):
//   SQL Server: DRIVER={FreeTDS};SERVER=host;PORT=port;DATABASE=…;UID=…;PWD=…;TDS_Version=7.4
//     from "HostName" ("host", "host:port", "host,port", "[v6]:port",
//     "host\instance"; port 1433 unless a named instance is given),
//     "DataBase", "User_Name", "Password".
//   Oracle: DRIVER={Oracle 19 ODBC driver};DBQ=…;UID=…;PWD=… from
//     "Database" (a listener name, or "server:port:SID", which becomes the
//     EZConnect form "//server:port/SID"), "User_Name", "Password".
//     The driver name is the section of Oracle's driver in odbcinst.ini;
//     an installation that registered it under another name sets it with
//     the parameter "OdbcDriver". "RowsetSize" sized the fetch blocks of
//     the established Oracle driver; rows are fetched here one at a time as
//     the cursor asks, so it is not passed on.
// Parameters for either kind:
//   "OdbcDriver" names another ODBC driver; the attributes are the same,
//     those particular to the kind's own driver (TDS_Version) are left out.
//   "OdbcConnectionString" is a connection text ("DSN=…", or attributes of
//     the driver such as "TDS_Version=7.2;ClientCharset=UTF-8") that comes
//     first; an attribute it names is not added again, and with a DSN no
//     DRIVER is added.
// Values holding ";", "{", "}" or blanks at either end are enclosed in
// braces with "}" doubled, so that no value can add attributes of its own.
class OdbcConnectionString
{
public:
    // Throws DbError with a German message for a port that is not a number
    // from 1 to 65535, a malformed "OdbcConnectionString" or a driver
    // library that is not one of the ODBC kinds.
    static OdbcConnectionText build(const QString &libraryName, const ConnectionParams &params);

    // The value as it may stand after "KEY=".
    static QString escapeValue(const QString &value);

    // The attributes of a connection text, values without their braces.
    static std::vector<std::pair<QString, QString>> parse(const QString &text);
};
