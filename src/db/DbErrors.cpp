#include "db/DbErrors.h"

#include "db/DbError.h"

namespace {

// Only the letters A to Z are lowered: the servers' texts are compared in
// the program's single-byte character set, where an upper-case umlaut of a
// message stays as it is.
QString lowerAsciiLetters(const QString &text)
{
    QString lowered = text;
    for (QChar &c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lowered;
}

} // namespace

bool IsDuplicateKeyError(const QString &errorMessage, DatabaseKind kind)
{
    const QString message = lowerAsciiLetters(errorMessage);
    switch (ResolveDatabaseKind(kind)) {
    case dkInterbase:
        return (message.contains(QLatin1String("duplicate value")) && message.contains(QLatin1String("unique index")))
            || (message.contains(QLatin1String("violation")) && message.contains(QLatin1String("unique key")));
    case dkOracle:
        return message.contains(QLatin1String("ora-00001"));
    case dkMSSQL:
        return (message.contains(QStringLiteral("doppeltem schlüssel")) && message.contains(QLatin1String("eindeutigen")))
            || message.contains(QLatin1String("unique"));
    default:
        return false;
    }
}

bool IsForeignKeyError(const QString &errorMessage, DatabaseKind kind)
{
    const QString message = lowerAsciiLetters(errorMessage);
    switch (ResolveDatabaseKind(kind)) {
    case dkInterbase:
        return message.contains(QLatin1String("foreign")) && message.contains(QLatin1String("key"));
    case dkOracle:
        return message.contains(QLatin1String("ora-02292"));
    default:
        return false;
    }
}

bool IsConnectionLostError(const DbError &error)
{
    // SQLSTATE class 08 is the connection exception (Firebird, ODBC); the
    // MySQL client reports its own codes with the general state HY000.
    if (error.sqlState().startsWith(QLatin1String("08")))
        return true;
    switch (error.nativeCode()) {
    case 1927:   // ER_CONNECTION_KILLED
    case 2006:   // CR_SERVER_GONE_ERROR
    case 2013:   // CR_SERVER_LOST (also a read or write that ran out of time)
    case 2055:   // CR_SERVER_LOST_EXTENDED
    case 4031:   // ER_CLIENT_INTERACTION_TIMEOUT
        return true;
    default:
        return false;
    }
}
