#include "db/firebird/FirebirdConnection.h"

#include "db/firebird/FirebirdAttachment.h"
#include "db/firebird/FirebirdCancel.h"
#include "db/firebird/FirebirdCursor.h"
#include "db/firebird/FirebirdStatement.h"
#include "db/firebird/FirebirdStatementHandle.h"

#include <QCoreApplication>

FirebirdConnection::FirebirdConnection(std::shared_ptr<FirebirdAttachment> attachment)
    : m_attachment(std::move(attachment))
{
}

FirebirdConnection::~FirebirdConnection()
{
    // Statements and cursors the program still holds keep the attachment
    // object alive, but not the server connection.
    try {
        m_attachment->detach();
    } catch (const DbError &) {
        // Nothing to report to any more.
    }
}

void FirebirdConnection::setOption(int code, int value)
{
    // The numeric options of other servers' drivers mean nothing here.
    Q_UNUSED(code);
    Q_UNUSED(value);
}

qint64 FirebirdConnection::executeDirect(const QString &statement)
{
    return FirebirdStatementHandle::executeOnce(m_attachment, statement);
}

std::unique_ptr<DriverCursor> FirebirdConnection::openDirect(const QString &statement)
{
    auto handle = std::make_shared<FirebirdStatementHandle>(m_attachment, statement);
    const quint64 ticket = handle->open({});
    return std::make_unique<FirebirdCursor>(std::move(handle), ticket);
}

std::unique_ptr<DriverStatement> FirebirdConnection::prepare(const ParsedStatement &statement)
{
    auto handle = std::make_shared<FirebirdStatementHandle>(m_attachment, statement.text);
    if (handle->parameterCount() != int(statement.markerParams.size())) {
        throw DbError(QCoreApplication::translate("FirebirdConnection",
                                                  "Die Anweisung hat %1 Platzhalter, zugeordnet sind %2 Parameter.")
                          .arg(handle->parameterCount())
                          .arg(statement.markerParams.size()));
    }
    return std::make_unique<FirebirdStatement>(std::move(handle), statement.markerParams);
}

void FirebirdConnection::startTransaction(const TTransactionDesc &desc)
{
    m_attachment->startTransaction(desc.IsolationLevel);
}

void FirebirdConnection::commit()
{
    m_attachment->commit();
}

void FirebirdConnection::rollback()
{
    m_attachment->rollback();
}

bool FirebirdConnection::inTransaction() const
{
    return m_attachment->inTransaction();
}

QStringList FirebirdConnection::tableNames(bool systemTables)
{
    // User tables and views have the system flag 0 (or none at all in
    // databases from old servers); the system tables every other value.
    const QString statement =
        systemTables ? QStringLiteral("select rdb$relation_name from rdb$relations "
                                      "where coalesce(rdb$system_flag, 0) <> 0 order by rdb$relation_name")
                     : QStringLiteral("select rdb$relation_name from rdb$relations "
                                      "where coalesce(rdb$system_flag, 0) = 0 order by rdb$relation_name");
    QStringList names;
    const auto cursor = openDirect(statement);
    while (cursor->next()) {
        QString name = cursor->value(0).toString();
        // The names are CHAR columns, padded with blanks.
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        names.append(name);
    }
    return names;
}

void FirebirdConnection::cancel() noexcept
{
    if (!m_attachment->isAttached())
        return;
    const auto cancelOperation = FirebirdCancelFunction(m_attachment->api());
    if (!cancelOperation)
        return;
    ISC_STATUS_ARRAY status{};
    // Fails harmlessly when nothing runs; the stopped call reports the rest.
    cancelOperation(status, m_attachment->database(), fb_cancel_raise);
}
