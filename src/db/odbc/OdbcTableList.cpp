/*
 * Lists a connection's table names with the driver's table catalog function. names() first finds
 * the current catalog through currentCatalog(), which asks the driver whether it knows catalogs at
 * all. It then escapes the schema with the driver's search escape and calls the tables function
 * with the catalog, the schema, "%" for all names and the wanted type list. The rows come back
 * through an OdbcResult cursor and are filtered again by type, then sorted case-insensitively.
 */
#include "db/odbc/OdbcTableList.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcResult.h"
#include "db/odbc/OdbcSession.h"
#include "db/odbc/OdbcStatementHandle.h"
#include "db/odbc/OdbcText.h"

#include <QSet>
#include <algorithm>
#include <sqlext.h>
#include <vector>

namespace {

// The columns of SQLTables' result.
constexpr int TableNameColumn = 2;
constexpr int TableTypeColumn = 3;

// Reads a string info item into 64 units; any failure gives an empty text, which callers take as
// "not supported" or "no escape".
QString infoText(const OdbcApi &api, SQLHDBC connection, SQLUSMALLINT info)
{
    std::vector<SQLWCHAR> buffer(64);
    SQLSMALLINT length = 0;
    if (!OdbcDiagnostics::succeeded(
            api.getInfo(connection, info, buffer.data(), SQLSMALLINT(buffer.size() * sizeof(SQLWCHAR)), &length)))
        return QString();
    // The driver reports bytes, so dividing by the unit size gives code units. The clamp keeps a
    // truncated answer inside the buffer, leaving the last unit for the terminator: 200 bytes is
    // 100 units, clamped to 63. Negative lengths become 0.
    const qsizetype units = std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, qsizetype(buffer.size()) - 1);
    return OdbcText::fromWide(buffer.data(), units);
}

} // namespace

OdbcTableList::OdbcTableList(std::shared_ptr<OdbcSession> session, QString schema)
    : m_session(std::move(session)), m_schema(std::move(schema))
{
}

std::optional<QString> OdbcTableList::currentCatalog() const
{
    const OdbcApi &api = m_session->api();
    SQLHDBC connection = m_session->handle();
    // Only the answer "Y" means catalogs exist. Any other answer, including a failed query, makes
    // names() pass no catalog at all.
    if (infoText(api, connection, SQL_CATALOG_NAME) != QLatin1String("Y"))
        return std::nullopt;
    std::vector<SQLWCHAR> buffer(256);
    SQLINTEGER length = 0;
    SQLRETURN rc = api.getConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, buffer.data(),
                                      SQLINTEGER(buffer.size() * sizeof(SQLWCHAR)), &length);
    // On truncation the length is the full byte length, so one retry with length/2 + 1 units fits
    // it with its terminator: 600 bytes needs 301 units.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLINTEGER(buffer.size() * sizeof(SQLWCHAR))) {
        buffer.resize(size_t(length) / sizeof(SQLWCHAR) + 1);
        rc = api.getConnectAttr(connection, SQL_ATTR_CURRENT_CATALOG, buffer.data(),
                                SQLINTEGER(buffer.size() * sizeof(SQLWCHAR)), &length);
    }
    // No current catalog gives an empty text, for which names() returns no names.
    if (rc == SQL_NO_DATA)
        return QString();
    if (!OdbcDiagnostics::succeeded(rc))
        throw m_session->connectionError(rc);
    const qsizetype units = std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, qsizetype(buffer.size()) - 1);
    return OdbcText::fromWide(buffer.data(), units);
}

QString OdbcTableList::schemaPattern() const
{
    const QString escape = infoText(m_session->api(), m_session->handle(), SQL_SEARCH_PATTERN_ESCAPE);
    if (escape.isEmpty())
        return m_schema;
    QString pattern;
    for (const QChar c : m_schema) {
        // The escape itself is escaped too. With the escape "\" the schema "my_db" becomes
        // "my\_db", so "_" no longer matches any character.
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || escape.contains(c))
            pattern += escape;
        pattern += c;
    }
    return pattern;
}

QStringList OdbcTableList::names(bool systemTables)
{
    const std::optional<QString> catalog = currentCatalog();
    // A server with catalogs but without a current one has no "database" to list.
    if (catalog && catalog->isEmpty())
        return {};
    // An empty schema is passed as a null pointer with length 0, which means any schema.
    const QString schema = m_schema.isEmpty() ? QString() : schemaPattern();
    const QStringList wanted = systemTables ? QStringList{QStringLiteral("SYSTEM TABLE")}
                                            : QStringList{QStringLiteral("TABLE"), QStringLiteral("VIEW")};
    const QString types = wanted.join(QLatin1Char(','));
    const QString allTables = QStringLiteral("%");

    auto handle = std::make_shared<OdbcStatementHandle>(m_session);
    const OdbcApi &api = handle->api();
    // The wide pointers stay valid because the catalog, schema, allTables and types strings all
    // outlive this call.
    const SQLRETURN rc = api.tables(handle->get(), catalog ? OdbcText::wide(*catalog) : nullptr,
                                    catalog ? SQL_NTS : 0, schema.isEmpty() ? nullptr : OdbcText::wide(schema),
                                    schema.isEmpty() ? 0 : SQL_NTS, OdbcText::wide(allTables), SQL_NTS,
                                    OdbcText::wide(types), SQL_NTS);
    std::unique_ptr<DriverCursor> cursor = OdbcResult::cursor(m_session, handle, rc);

    QStringList names;
    // The type column has index 3, so it exists only when there are at least four fields. Without
    // it, every row is kept.
    const bool hasTypes = cursor->fields().size() > size_t(TableTypeColumn);
    while (cursor->next()) {
        // Drivers may pad the type or change its case, so the comparison trims it and ignores
        // case.
        if (hasTypes && !wanted.contains(cursor->value(TableTypeColumn).toString().trimmed(), Qt::CaseInsensitive))
            continue;
        names.append(cursor->value(TableNameColumn).toString());
    }
    // A stable sort keeps names that differ only in case in the driver's order.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}
