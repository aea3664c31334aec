#pragma once

#include "common/Error.h"

// An error raised by a database server or the driver layer: the server's own
// message (or a German one of ours) and the server's native error code (0
// when the error is our own, e.g. a missing client library).
class DbError : public QuendraError
{
public:
    explicit DbError(QString message, int nativeCode = 0, QString sqlState = {})
        : QuendraError(std::move(message)), m_nativeCode(nativeCode), m_sqlState(std::move(sqlState))
    {
    }
    int nativeCode() const noexcept { return m_nativeCode; }
    const QString &sqlState() const noexcept { return m_sqlState; }

private:
    int m_nativeCode;
    QString m_sqlState;
};
