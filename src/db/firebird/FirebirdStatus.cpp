#include "db/firebird/FirebirdStatus.h"

#include "common/Windows1252.h"

#include <QStringList>

DbError FirebirdStatus::error() const
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *cursor = m_vector;
    while (m_api.interpret(buffer, sizeof buffer, &cursor) > 0) {
        // The server's texts are ASCII apart from quoted names and values,
        // which arrive in the connection character set; UTF-8 first keeps
        // both readable.
        lines.append(Windows1252::decodeUtf8OrWindows1252(QByteArrayView(buffer, qsizetype(qstrlen(buffer)))));
    }
    char sqlState[FB_SQLSTATE_SIZE] = {};
    m_api.sqlState(sqlState, m_vector);
    return DbError(lines.join(QLatin1Char('\n')), int(m_api.sqlCode(m_vector)), QString::fromLatin1(sqlState));
}
