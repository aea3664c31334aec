/*
 * Explains connect failures where the driver manager did not reach a driver. connectError first
 * builds the plain error from the records. Only when the first record's state is one of the
 * manager's not-reached states does it put an explanation line in front: a driver that is not
 * installed, a driver that does not load, or a data source that is not set up. isInstalled decides
 * the first case by testing a file path or walking the manager's driver list. The result keeps the
 * native code and SQLSTATE of the plain error.
 */
#include "db/odbc/OdbcDriverCheck.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <sqlext.h>

namespace {

// The manager's states for a driver or data source it cannot find or load;
// unixODBC reports a driver name it cannot resolve as a library file it
// cannot open, with the general warning state.
bool driverNotReached(const QString &state)
{
    return state == QLatin1String("IM002") || state == QLatin1String("IM003") || state == QLatin1String("01000");
}

} // namespace

OdbcDriverCheck::OdbcDriverCheck(const OdbcApi &api, SQLHENV environment) : m_api(api), m_environment(environment) {}

bool OdbcDriverCheck::isInstalled(const QString &driverName) const
{
    // A name containing '/' is treated as the path of a driver file and only checked for existing
    // as a file.
    if (driverName.contains(QLatin1Char('/')))
        return QFileInfo(driverName).isFile();
    std::vector<SQLWCHAR> description(512);
    std::vector<SQLWCHAR> attributes(4096);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call uses SQL_FETCH_FIRST, the rest SQL_FETCH_NEXT. The end of the list
    // (SQL_NO_DATA) or any failure means the name was not found.
    for (;;) {
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN rc = m_api.drivers(m_environment, direction, description.data(), SQLSMALLINT(description.size()),
                                           &descriptionLength, attributes.data(), SQLSMALLINT(attributes.size()),
                                           &attributesLength);
        if (!OdbcDiagnostics::succeeded(rc))
            return false;
        direction = SQL_FETCH_NEXT;
        // The reported length is clamped to the buffer, so a description longer than 511
        // characters is compared cut off.
        const qsizetype length = std::clamp<qsizetype>(descriptionLength, 0, qsizetype(description.size()) - 1);
        if (OdbcText::fromWide(description.data(), length).compare(driverName, Qt::CaseInsensitive) == 0)
            return true;
    }
}

DbError OdbcDriverCheck::connectError(const OdbcConnectionText &connection, const std::vector<OdbcDiagRecord> &records,
                                      SQLRETURN rc) const
{
    const DbError managerError = OdbcDiagnostics::error(records, rc);
    // With no records, or with any other first state, the manager's error is returned unchanged.
    if (records.empty() || !driverNotReached(records.front().state))
        return managerError;
    const QString &managerText = managerError.message();
    QString explanation;
    if (!connection.driverName.isEmpty()) {
        if (!isInstalled(connection.driverName)) {
            explanation = QCoreApplication::translate("OdbcDriverCheck", "Der ODBC-Treiber „%1“ ist nicht installiert.")
                              .arg(connection.driverName);
        } else if (records.front().state == QLatin1String("IM003")) {
            explanation = QCoreApplication::translate("OdbcDriverCheck",
                                                      "Der ODBC-Treiber „%1“ konnte nicht geladen werden.")
                              .arg(connection.driverName);
        }
    } else if (records.front().state == QLatin1String("IM002")) {
        explanation = QCoreApplication::translate("OdbcDriverCheck", "Die ODBC-Datenquelle „%1“ ist nicht eingerichtet.")
                          .arg(connection.dataSource);
    }
    if (explanation.isEmpty())
        return managerError;
    // The explanation comes first, followed by the manager's own messages on the next lines.
    return DbError(explanation + QLatin1Char('\n') + managerText, managerError.nativeCode(), managerError.sqlState());
}
