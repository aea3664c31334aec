/*
 * Collects the diagnostic records of an ODBC handle and builds a DbError from them. records asks
 * for records numbered from 1 until a call fails or MaxRecords is reached, enlarging the message
 * buffer when a message did not fit. error joins the messages and takes the code and state of the
 * first record; without records it names the return code instead. check throws that error for any
 * return code other than success or success with info.
 */
#include "db/odbc/OdbcDiagnostics.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcText.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace {

// A driver that keeps adding records must not keep the loop going.
constexpr SQLSMALLINT MaxRecords = 64;

} // namespace

std::vector<OdbcDiagRecord> OdbcDiagnostics::records(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<OdbcDiagRecord> result;
    // A null handle has no records; error then falls back to the message built from the return
    // code.
    if (!handle)
        return result;
    std::vector<SQLWCHAR> message(1024);
    for (SQLSMALLINT number = 1; number <= MaxRecords; ++number) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER nativeCode = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = api.getDiagRec(handleType, handle, number, state, &nativeCode, message.data(),
                                      SQLSMALLINT(message.size()), &length);
        // A cut message reports its full length: with a 1500-character message the buffer grows
        // from 1024 to 1501 (room for the terminator), and the same record is asked again.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.resize(size_t(length) + 1);
            rc = api.getDiagRec(handleType, handle, number, state, &nativeCode, message.data(),
                                SQLSMALLINT(message.size()), &length);
        }
        // SQL_NO_DATA after the last record also ends the loop here.
        if (!succeeded(rc))
            break;
        // Clamps the reported length to between 0 and the buffer size minus the terminator.
        const qsizetype textLength = std::min<qsizetype>(std::max<SQLSMALLINT>(length, 0), qsizetype(message.size()) - 1);
        result.push_back({OdbcText::fromWide(state, SQL_SQLSTATE_SIZE), int(nativeCode),
                          OdbcText::fromWide(message.data(), textLength).trimmed()});
    }
    return result;
}

DbError OdbcDiagnostics::error(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc)
{
    return error(records(api, handleType, handle), rc);
}

DbError OdbcDiagnostics::error(const std::vector<OdbcDiagRecord> &records, SQLRETURN rc)
{
    if (records.empty()) {
        if (rc == SQL_INVALID_HANDLE)
            return DbError(QCoreApplication::translate("OdbcDiagnostics", "Der ODBC-Treiber meldet ein ungültiges Handle."));
        return DbError(QCoreApplication::translate("OdbcDiagnostics",
                                                   "Der ODBC-Treiber meldet einen Fehler ohne Beschreibung "
                                                   "(Rückgabewert %1).")
                           .arg(rc));
    }
    QStringList messages;
    for (const OdbcDiagRecord &record : records)
        messages.append(record.message);
    // Messages are joined one per line; the native code and SQLSTATE come from the first record
    // only.
    return DbError(messages.join(QLatin1Char('\n')), records.front().nativeCode, records.front().state);
}

void OdbcDiagnostics::check(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc)
{
    if (!succeeded(rc))
        throw error(api, handleType, handle, rc);
}
