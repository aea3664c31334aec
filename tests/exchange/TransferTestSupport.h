#pragma once

// Helpers the table-transfer tests share: connections to an embedded
// Firebird database and to the MariaDB test server, files as bytes, the
// rows of a table as values, and reading an XML data packet back.

#include "common/Error.h"
#include "common/Windows1252.h"
#include "db/ConnectionSetup.h"
#include "db/DbValue.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/firebird/FirebirdBackend.h"
#include "support/MariaDbTestServer.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <functional>
#include <optional>

namespace TransferTestSupport {

// Opens `connection` on a new embedded Firebird database at `path`, set up as
// the Interbase kind sets it up (connection character set WIN1252 unless
// `connectionCharset` says otherwise).
inline void openFirebird(SqlConnection &connection, const QString &path, const QString &databaseCharset = QStringLiteral("WIN1252"),
                         const QString &connectionCharset = QString())
{
    CreateFirebirdDatabase(path, databaseCharset);
    SetupConnection(connection, dkInterbase, path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString(),
                    ConnectionDefaults());
    if (!connectionCharset.isEmpty())
        connection.settings().params.setValue(QStringLiteral("ServerCharSet"), connectionCharset);
    connection.open();
}

// Opens `connection` as the MySQL kind on `database` of the test server
// (the server's own database when empty).
inline void openMariaDb(SqlConnection &connection, const QString &database = QString())
{
    SetupConnection(connection, dkMySQL,
                    database.isEmpty() ? qEnvironmentVariable("QUENDRA_TEST_MYSQL_DATABASE") : database,
                    qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD"),
                    qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST"), ConnectionDefaults());
    connection.settings().params.setValue(QStringLiteral("Port"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"));
    connection.open();
}

inline QByteArray cp1252(const QString &text)
{
    return Windows1252::encodeOrThrow(text);
}

using TestFiles::entriesOf;
using TestFiles::readBytes;
using TestFiles::writeBytes;

// The rows of a query as values, in the forms of the driver layer.
inline QList<QVariantList> rowsOf(SqlConnection &connection, const QString &statement)
{
    SqlQuery query(connection);
    query.setSql(statement);
    query.open();
    QList<QVariantList> rows;
    while (!query.eof()) {
        QVariantList row;
        for (int i = 0; i < query.fieldCount(); ++i)
            row.append(query.value(i));
        rows.append(row);
        query.next();
    }
    query.close();
    return rows;
}

inline void exec(SqlConnection &connection, const QString &statement)
{
    SqlQuery query(connection);
    query.setParamCheck(false);
    query.setSql(statement);
    query.execSql();
}

// The message of the QuendraError a call raises, or none.
inline std::optional<QString> errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const QuendraError &error) {
        return error.message();
    }
    return std::nullopt;
}

// One FIELD and the values of the ROWs of an XML data packet, as read back.
struct PacketField {
    QString attrname;
    QString fieldname;   // the column name: fieldname when given, else attrname
    QString fieldtype;
    QString subtype;
    QString width;
    QString decimals;
};

struct Packet {
    QString version;
    bool standalone = false;
    QString encoding;
    QList<PacketField> fields;
    bool hasParams = false;
    // Per row, per field: the attribute's text, or a null QString when absent.
    QList<QStringList> rows;
    QString error;   // the parser's complaint, empty when the file is well-formed
};

inline Packet readPacket(const QByteArray &bytes)
{
    Packet packet;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartDocument()) {
            packet.standalone = xml.isStandaloneDocument();
            packet.encoding = xml.documentEncoding().toString();
        } else if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("DATAPACKET")) {
                packet.version = attributes.value(QLatin1String("Version")).toString();
            } else if (xml.name() == QLatin1String("FIELD")) {
                PacketField field;
                field.attrname = attributes.value(QLatin1String("attrname")).toString();
                field.fieldname = attributes.hasAttribute(QLatin1String("fieldname"))
                    ? attributes.value(QLatin1String("fieldname")).toString()
                    : field.attrname;
                field.fieldtype = attributes.value(QLatin1String("fieldtype")).toString();
                field.subtype = attributes.value(QLatin1String("SUBTYPE")).toString();
                field.width = attributes.value(QLatin1String("WIDTH")).toString();
                field.decimals = attributes.value(QLatin1String("DECIMALS")).toString();
                packet.fields.append(field);
            } else if (xml.name() == QLatin1String("PARAMS")) {
                packet.hasParams = true;
            } else if (xml.name() == QLatin1String("ROW")) {
                QStringList row;
                for (const PacketField &field : std::as_const(packet.fields))
                    row.append(attributes.hasAttribute(field.attrname) ? attributes.value(field.attrname).toString() : QString());
                packet.rows.append(row);
            }
        }
    }
    if (xml.hasError())
        packet.error = xml.errorString();
    return packet;
}

// A packet value turned back into the driver layer's value form for its
// column type, so that it compares with what the query gave.
inline QVariant packetValue(const QString &text, const PacketField &field, TFieldType type)
{
    if (text.isNull())
        return QVariant();
    const QString &code = field.fieldtype;
    if (code == QLatin1String("i2") || code == QLatin1String("i4") || code == QLatin1String("ui2"))
        return text.toInt();
    if (code == QLatin1String("i8"))
        return text.toLongLong();
    if (code == QLatin1String("boolean"))
        return text == QLatin1String("TRUE");
    if (code == QLatin1String("r8") && type == ftFloat)
        return text.toDouble();
    if (code == QLatin1String("date"))
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (code == QLatin1String("time"))
        return QTime::fromString(text, QStringLiteral("HHmmsszzz"));
    if (code == QLatin1String("dateTime") || code == QLatin1String("SQLdateTime")) {
        QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HH:mm:sszzz"));
        moment.setTimeSpec(Qt::UTC);
        return moment;
    }
    if (code == QLatin1String("bin.hex")) {
        const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
        if (field.subtype == QLatin1String("Text"))
            return QString::fromUtf8(bytes);
        return bytes;
    }
    return text;   // string, fixed, fixedFMT and money: the text itself
}

} // namespace TransferTestSupport
