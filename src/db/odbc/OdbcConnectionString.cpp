/*
 * Turns a connection's parameters into the text handed to the ODBC driver manager, and parses and
 * escapes such texts. build looks up the kind's row in the profile table by driver library name
 * and parses the user's base text with parse. It then adds the driver, address, user and password
 * attributes that the base does not already name, escaping each value with escapeValue. The
 * address comes either from splitHost with a port chosen in a fixed order, or from oracleDbq. The
 * profile table is built once and only read afterwards.
 */
#include "db/odbc/OdbcConnectionString.h"

#include "db/BackendNames.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Selects which attributes build writes for the address; its switch has a case for each value.
enum class AddressForm {
    ServerAndPort, // SERVER= and PORT= from "HostName", DATABASE= from the database parameter
    Dbq,           // DBQ= from the database parameter
};

// How the kinds differ. The attributes of `driverAttributes` belong to the
// kind's own driver and are only added when no other driver is named.
struct KindProfile {
    // A reference to a BackendNames constant; profileFor compares it with the requested library
    // name.
    const QString &libraryName;
    QString defaultDriver;
    AddressForm address;
    // 0 means no port is added when neither the host nor the "Port" parameter gives one.
    quint16 defaultPort;
    std::vector<std::pair<QString, QString>> driverAttributes;
    bool schemaIsUser; // the table list shows the user's own schema only
};

const std::vector<KindProfile> &kindProfiles()
{
    // A function-local static, built on the first call and shared by every later one; each row is
    // one kind.
    static const std::vector<KindProfile> profiles = {
        {BackendNames::OdbcMssqlLibrary, QStringLiteral("FreeTDS"), AddressForm::ServerAndPort, 1433,
         {{QStringLiteral("TDS_Version"), QStringLiteral("7.4")}}, false},
        {BackendNames::OdbcOracleLibrary, QStringLiteral("Oracle 19 ODBC driver"), AddressForm::Dbq, 0, {}, true},
    };
    return profiles;
}

const KindProfile &profileFor(const QString &libraryName)
{
    for (const KindProfile &profile : kindProfiles()) {
        // Blanks around the requested name and differences of case are ignored.
        if (profile.libraryName.compare(libraryName.trimmed(), Qt::CaseInsensitive) == 0)
            return profile;
    }
    // When no row matches, the message quotes the name as it was passed, untrimmed.
    throw DbError(QCoreApplication::translate("OdbcConnectionString",
                                              "Die Treiberbibliothek „%1“ gehört zu keiner ODBC-Datenbankart.")
                      .arg(libraryName));
}

DbError invalidPort(const QString &text)
{
    return DbError(
        QCoreApplication::translate("OdbcConnectionString", "Ungültige Portnummer „%1“ in der Verbindung.").arg(text));
}

// Returns the number in normal form, so " 01433 " becomes "1433"; empty text, "0", "-1" and
// "65536" all throw.
QString checkedPort(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw invalidPort(text);
    return QString::number(port);
}

struct ServerAddress {
    QString host;
    QString port;
    // Set when the host holds a backslash; build then adds no default port.
    bool namedInstance = false;
};

// "[::1]:1433", "db,1433" and "db:1433" carry a port; a bare IPv6 address
// (several colons, no brackets) does not. "db\INST" names an instance, which
// the driver finds without a port.
ServerAddress splitHost(const QString &hostName)
{
    const QString text = hostName.trimmed();
    ServerAddress address;
    // "[::1]:1433" gives host "::1" and port "1433". Without a closing bracket the whole text is
    // the host and carries no port.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            address.host = text.mid(1, close - 1);
            const QString rest = text.mid(close + 1);
            // Only ':' or ',' may follow the bracket; "[::1]x" throws. The bracket form never sets
            // namedInstance.
            if (rest.startsWith(QLatin1Char(':')) || rest.startsWith(QLatin1Char(',')))
                address.port = rest.mid(1);
            else if (!rest.trimmed().isEmpty())
                throw invalidPort(rest);
            return address;
        }
        address.host = text;
        return address;
    }
    // The last comma wins, so "a,b,1433" gives host "a,b". The port keeps its blanks here;
    // checkedPort trims them later.
    if (const qsizetype comma = text.lastIndexOf(QLatin1Char(',')); comma >= 0) {
        address.host = text.left(comma).trimmed();
        address.port = text.mid(comma + 1);
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        address.host = text.left(colon).trimmed();
        address.port = text.mid(colon + 1);
    } else {
        address.host = text;
    }
    // "db\INST,1433" is both a named instance and carries a port; build then uses that port.
    address.namedInstance = address.host.contains(QLatin1Char('\\'));
    return address;
}

// "server:port:SID" becomes "//server:port/SID"; anything else names a
// listener (a net service name) and stays as it is.
QString oracleDbq(const QString &database)
{
    // Three parts separated by colons, none holding ':' or '/'. "db:1521:SID1" becomes
    // "//db:1521/SID1". An empty middle part still matches, and checkedPort then throws. "db/x"
    // does not match and is returned trimmed as it is.
    static const QRegularExpression direct(QStringLiteral("^([^:/]+):([^:/]*):([^:/]+)$"));
    const QString text = database.trimmed();
    const QRegularExpressionMatch match = direct.match(text);
    if (!match.hasMatch())
        return text;
    return QStringLiteral("//%1:%2/%3").arg(match.captured(1).trimmed(), checkedPort(match.captured(2)),
                                            match.captured(3).trimmed());
}

// Case-insensitive match on the attribute name, so a base "uid=x" counts as naming UID.
bool hasKey(const std::vector<std::pair<QString, QString>> &attributes, const QString &key)
{
    for (const auto &[name, value] : attributes) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first match wins when a key occurs twice; a missing key gives an empty string.
QString valueOf(const std::vector<std::pair<QString, QString>> &attributes, const QString &key)
{
    for (const auto &[name, value] : attributes) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

DbError malformed(const QString &reason)
{
    return DbError(QCoreApplication::translate("OdbcConnectionString",
                                               "Die ODBC-Verbindungszeichenfolge im Parameter „OdbcConnectionString“ "
                                               "ist ungültig: %1")
                       .arg(reason));
}

} // namespace

QString OdbcConnectionString::escapeValue(const QString &value)
{
    // A blank at either end also needs braces, since parse would trim it away otherwise. An empty
    // value is returned empty.
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
        || value.contains(QLatin1Char('}')) || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsBraces)
        return value;
    QString escaped = value;
    // Only "}" is doubled; "{" needs no escaping inside braces. "x}y" becomes "{x}}y}", and "a;b"
    // becomes "{a;b}".
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// Each pass of the loop handles one attribute or one empty part and moves pos past the following
// ';'. Duplicate keys are kept in their order.
std::vector<std::pair<QString, QString>> OdbcConnectionString::parse(const QString &text)
{
    std::vector<std::pair<QString, QString>> attributes;
    qsizetype pos = 0;
    const qsizetype end = text.size();
    while (pos < end) {
        const qsizetype separator = text.indexOf(QLatin1Char(';'), pos);
        const qsizetype equals = text.indexOf(QLatin1Char('='), pos);
        // There is no "=" before the next ';', or no "=" at all; ";;" and trailing blanks pass
        // here.
        if (equals < 0 || (separator >= 0 && separator < equals)) {
            // A part without "=": only blanks between two separators are allowed.
            const qsizetype partEnd = separator < 0 ? end : separator;
            if (!text.mid(pos, partEnd - pos).trimmed().isEmpty())
                throw malformed(QCoreApplication::translate("OdbcConnectionString", "„%1“ hat kein „=“.")
                                    .arg(text.mid(pos, partEnd - pos).trimmed()));
            pos = partEnd + 1;
            continue;
        }
        const QString key = text.mid(pos, equals - pos).trimmed();
        if (key.isEmpty())
            throw malformed(QCoreApplication::translate("OdbcConnectionString", "Ein Attribut hat keinen Namen."));
        qsizetype valueStart = equals + 1;
        // Only spaces are skipped before a possible opening brace, not tabs.
        while (valueStart < end && text.at(valueStart) == QLatin1Char(' '))
            ++valueStart;
        QString value;
        // A braced value may hold ';' and "=". A doubled "}" inside stands for one, so
        // "PWD={a;}}b}" yields "a;}b".
        if (valueStart < end && text.at(valueStart) == QLatin1Char('{')) {
            qsizetype i = valueStart + 1;
            bool closed = false;
            while (i < end) {
                if (text.at(i) == QLatin1Char('}')) {
                    if (i + 1 < end && text.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text.at(i);
                ++i;
            }
            if (!closed)
                throw malformed(QCoreApplication::translate("OdbcConnectionString",
                                                            "Der Wert von „%1“ hat keine schließende Klammer.")
                                    .arg(key));
            // After the closing brace only spaces may come before the ';' or the end of the text.
            while (i < end && text.at(i) == QLatin1Char(' '))
                ++i;
            if (i < end && text.at(i) != QLatin1Char(';'))
                throw malformed(QCoreApplication::translate("OdbcConnectionString",
                                                            "Nach dem Wert von „%1“ fehlt ein „;“.")
                                    .arg(key));
            pos = i + 1;
        } else {
            // An unbraced value runs to the next ';' and is trimmed. Braces in its middle are kept
            // literally.
            const qsizetype valueEnd = separator < 0 ? end : separator;
            value = text.mid(valueStart, valueEnd - valueStart).trimmed();
            pos = valueEnd + 1;
        }
        attributes.emplace_back(key, value);
    }
    return attributes;
}

OdbcConnectionText OdbcConnectionString::build(const QString &libraryName, const ConnectionParams &params)
{
    const KindProfile &profile = profileFor(libraryName);
    OdbcConnectionText result;

    // Trailing ';' are removed so that joining the base with the added parts does not produce
    // ";;".
    QString base = params.value(QStringLiteral("OdbcConnectionString")).trimmed();
    while (base.endsWith(QLatin1Char(';')))
        base.chop(1);
    // A malformed base throws here, before any attribute is built.
    const std::vector<std::pair<QString, QString>> baseAttributes = parse(base);
    result.dataSource = valueOf(baseAttributes, QStringLiteral("DSN"));
    // FILEDSN also counts as a data source, but only DSN fills dataSource, so dataSource stays
    // empty for a file DSN.
    const bool usesDataSource = hasKey(baseAttributes, QStringLiteral("DSN")) || hasKey(baseAttributes, QStringLiteral("FILEDSN"));

    const QString driverOverride = params.value(QStringLiteral("OdbcDriver")).trimmed();
    const bool ownDriver = driverOverride.isEmpty();

    // The attributes in order; those the base names are left to the base.
    std::vector<std::pair<QString, QString>> attributes;
    // Skips empty values and keys the base already names, so the base's own settings take
    // precedence.
    auto add = [&](const QString &key, const QString &value) {
        if (!value.isEmpty() && !hasKey(baseAttributes, key))
            attributes.emplace_back(key, value);
    };

    // The driver name comes from the base's DRIVER if it has one. Otherwise, without a data
    // source, it is the override or the profile's default. With a DSN or FILEDSN and no DRIVER it
    // stays empty.
    if (hasKey(baseAttributes, QStringLiteral("DRIVER")))
        result.driverName = valueOf(baseAttributes, QStringLiteral("DRIVER"));
    else if (!usesDataSource)
        result.driverName = ownDriver ? profile.defaultDriver : driverOverride;

    switch (profile.address) {
    case AddressForm::ServerAndPort: {
        const ServerAddress address = splitHost(params.value(QStringLiteral("HostName")));
        QString port;
        // The port is chosen in this order: the one in HostName, then the "Port" parameter, then
        // the profile's default. "db" thus gets the default port, while "db\INST" gets none.
        if (!address.port.trimmed().isEmpty())
            port = checkedPort(address.port);
        else if (const QString portParam = params.value(QStringLiteral("Port")); !portParam.trimmed().isEmpty())
            port = checkedPort(portParam);
        else if (!address.namedInstance && profile.defaultPort != 0)
            port = QString::number(profile.defaultPort);
        add(QStringLiteral("SERVER"), address.host);
        // PORT is only written together with a host, since a port without SERVER would be
        // meaningless.
        if (!address.host.isEmpty())
            add(QStringLiteral("PORT"), port);
        add(QStringLiteral("DATABASE"), params.value(QStringLiteral("DataBase")));
        break;
    }
    case AddressForm::Dbq:
        add(QStringLiteral("DBQ"), oracleDbq(params.value(QStringLiteral("Database"))));
        break;
    }
    add(QStringLiteral("UID"), params.value(QStringLiteral("User_Name")));
    add(QStringLiteral("PWD"), params.value(QStringLiteral("Password")));
    // Attributes particular to the profile's driver are only added when no "OdbcDriver" override
    // is given.
    if (ownDriver) {
        for (const auto &[key, value] : profile.driverAttributes)
            add(key, value);
    }

    QStringList parts;
    if (!base.isEmpty())
        parts.append(base);
    // DRIVER goes first, ahead of the base, with its name always braced and "}" doubled. Resulting
    // order: DRIVER, base text, added attributes.
    if (!hasKey(baseAttributes, QStringLiteral("DRIVER")) && !usesDataSource) {
        QString driver = result.driverName;
        driver.replace(QLatin1String("}"), QLatin1String("}}"));
        parts.prepend(QStringLiteral("DRIVER={%1}").arg(driver));
    }
    for (const auto &[key, value] : attributes)
        parts.append(key + QLatin1Char('=') + escapeValue(value));
    result.text = parts.join(QLatin1Char(';'));

    // For such kinds the user name, trimmed and upper-cased, limits the table list ("scott"
    // becomes "SCOTT"). Otherwise tableSchema stays empty, meaning any schema.
    if (profile.schemaIsUser)
        result.tableSchema = params.value(QStringLiteral("User_Name")).trimmed().toUpper();
    return result;
}
