/*
 * Converts a statement's parameter values into the input area the server described. The
 * constructor keeps a copy of each marker's description. Before each execution, bind restores that
 * description for every marker, marks null values through the indicator and hands the rest to
 * bindOne, which converts by the described type. Text the server should parse goes through
 * bindText, which retypes the marker as SQL_TEXT over bytes held in m_texts until the next bind.
 * Blob values are written as blobs in the given transaction, and only their ids go into the input
 * area.
 */
#include "db/firebird/FirebirdParamBinder.h"

#include "db/DbError.h"
#include "db/firebird/FirebirdBlob.h"
#include "db/firebird/FirebirdDateTime.h"
#include "db/firebird/FirebirdDecimal.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FirebirdParamBinder", text);
}

bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

bool isBytes(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QByteArray;
}

// A value's text form for a text marker: numbers in the C form, dates and
// times in the ISO form the server reads.
QString textOf(const QVariant &value)
{
    // A QDateTime is formatted without its time zone, which matches the wall-clock timestamps this
    // code stores.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        return value.toString();
    }
}

DbError unsuitable(const QVariant &value, const char *columnKind)
{
    return DbError(tr("Ein Wert vom Typ „%1“ passt nicht zu einer Spalte vom Typ %2.")
                       .arg(QString::fromLatin1(value.metaType().name()), QString::fromLatin1(columnKind)));
}

DbError invalid(const char *what)
{
    return DbError(tr("Ungültiger Wert für eine Spalte vom Typ %1.").arg(QString::fromLatin1(what)));
}

template <typename T>
void store(char *data, T value)
{
    std::memcpy(data, &value, sizeof value);
}

double doubleOf(const QVariant &value)
{
    if (isText(value) || isBytes(value)) {
        bool ok = false;
        const QString text = value.toString().trimmed();
        const double number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            throw DbError(tr("„%1“ ist keine gültige Zahl.").arg(text));
        return number;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw unsuitable(value, "FLOAT/DOUBLE PRECISION");
    return number;
}

} // namespace

FirebirdParamBinder::FirebirdParamBinder(FirebirdSqlda &input, std::vector<FirebirdTextCodec> codecs,
                                         FirebirdTextCodec connectionCodec)
    : m_input(input), m_codecs(std::move(codecs)), m_connectionCodec(std::move(connectionCodec))
{
    // Each XSQLVAR is copied once, before any bind changes its type or data pointer.
    m_described.reserve(m_input.count());
    for (int i = 0; i < m_input.count(); ++i)
        m_described.push_back(m_input.variable(i));
    m_texts.resize(m_described.size());
}

void FirebirdParamBinder::bind(const std::vector<QVariant> &values, const FirebirdApi &api,
                               isc_db_handle *database, isc_tr_handle *transaction)
{
    for (int i = 0; i < count(); ++i) {
        // Restore the server's description: the previous execution may
        // have sent this marker as text.
        XSQLVAR &var = m_input.variable(i);
        const XSQLVAR &described = m_described[i];
        // The low bit of sqltype tells the server to read sqlind, so every marker is sent as
        // nullable.
        var.sqltype = short(described.sqltype | 1);
        var.sqlscale = described.sqlscale;
        var.sqlsubtype = described.sqlsubtype;
        // Points sqldata back at the marker's own buffer, which bindText may have replaced with
        // text bytes.
        m_input.setData(i, m_input.ownBuffer(i), described.sqllen);
        m_texts[i].clear();

        // values.at throws std::out_of_range when there are fewer values than markers; entries
        // past count() are ignored.
        const QVariant &value = values.at(i);
        if (!value.isValid() || value.isNull()) {
            *var.sqlind = -1;
            continue;
        }
        *var.sqlind = 0;
        try {
            bindOne(i, value, api, database, transaction);
        } catch (const DbError &error) {
            // The position in the message is 1-based, for example "Parameter 2: …", and the native
            // code and SQLSTATE are passed on.
            throw DbError(tr("Parameter %1: %2").arg(i + 1).arg(error.message()), error.nativeCode(),
                          error.sqlState());
        }
    }
}

void FirebirdParamBinder::bindText(int index, QByteArray bytes, short charsetId)
{
    // sqllen is a short, so text over 32767 bytes cannot be described.
    if (bytes.size() > std::numeric_limits<short>::max())
        throw DbError(tr("Der Text ist mit %1 Bytes zu lang für die Spalte.").arg(bytes.size()));
    XSQLVAR &var = m_input.variable(index);
    var.sqltype = SQL_TEXT | 1;
    var.sqlscale = 0;
    var.sqlsubtype = charsetId;
    // The bytes must live until the statement has run; m_texts keeps them until the next bind
    // clears the slot.
    m_texts[index] = std::move(bytes);
    m_input.setData(index, m_texts[index].data(), short(m_texts[index].size()));
}

void FirebirdParamBinder::bindOne(int index, const QVariant &value, const FirebirdApi &api,
                                  isc_db_handle *database, isc_tr_handle *transaction)
{
    XSQLVAR &var = m_input.variable(index);
    const XSQLVAR &described = m_described[index];
    // The nullable bit is masked off so that the switch sees only the base type.
    const short type = short(described.sqltype & ~1);
    // data is the marker's own buffer, as bind has just restored it.
    char *data = var.sqldata;

    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        // Bytes are taken as they are: they already are in the column's set.
        QByteArray bytes = isBytes(value) ? value.toByteArray() : m_codecs[index].encode(textOf(value));
        bindText(index, std::move(bytes), described.sqlsubtype);
        return;
    }
    case SQL_SHORT:
        // Firebird gives the scale as a negative power of ten, hence the sign change: for a marker
        // with sqlscale -2, "12.345" becomes 1235.
        store(data, qint16(FirebirdDecimal::fromVariant(value, -described.sqlscale,
                                                        std::numeric_limits<qint16>::min(),
                                                        std::numeric_limits<qint16>::max())));
        return;
    case SQL_LONG:
        store(data, qint32(FirebirdDecimal::fromVariant(value, -described.sqlscale,
                                                        std::numeric_limits<qint32>::min(),
                                                        std::numeric_limits<qint32>::max())));
        return;
    case SQL_INT64:
        store(data, qint64(FirebirdDecimal::fromVariant(value, -described.sqlscale,
                                                        std::numeric_limits<qint64>::min(),
                                                        std::numeric_limits<qint64>::max())));
        return;
    case SQL_FLOAT: {
        const double number = doubleOf(value);
        // Only finite numbers are range-checked; an infinite or NaN double is converted as it is.
        if (std::isfinite(number) && std::fabs(number) > double(std::numeric_limits<float>::max()))
            throw DbError(tr("Der Wert „%1“ liegt außerhalb des Wertebereichs der Spalte.").arg(number));
        store(data, float(number));
        return;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        store(data, doubleOf(value));
        return;
    case SQL_TYPE_DATE:
        if (isText(value)) {
            // The server reads its own date forms ("2024-02-29", "29.02.2024").
            bindText(index, m_connectionCodec.encode(value.toString().trimmed()), 0);
        } else if (value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime) {
            // Only the date part of a QDateTime is used; its time and zone are ignored.
            const QDate date = value.metaType().id() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
            if (!date.isValid())
                throw invalid("DATE");
            store(data, FirebirdDateTime::fromDate(date));
        } else {
            throw unsuitable(value, "DATE");
        }
        return;
    case SQL_TYPE_TIME:
        if (isText(value)) {
            bindText(index, m_connectionCodec.encode(value.toString().trimmed()), 0);
        } else if (value.metaType().id() == QMetaType::QTime || value.metaType().id() == QMetaType::QDateTime) {
            const QTime time = value.metaType().id() == QMetaType::QTime ? value.toTime() : value.toDateTime().time();
            if (!time.isValid())
                throw invalid("TIME");
            store(data, FirebirdDateTime::fromTime(time));
        } else {
            throw unsuitable(value, "TIME");
        }
        return;
    case SQL_TIMESTAMP:
        if (isText(value)) {
            bindText(index, m_connectionCodec.encode(value.toString().trimmed()), 0);
        } else if (value.metaType().id() == QMetaType::QDateTime) {
            const QDateTime stamp = value.toDateTime();
            if (!stamp.isValid())
                throw invalid("TIMESTAMP");
            store(data, FirebirdDateTime::fromDateTime(stamp));
        } else if (value.metaType().id() == QMetaType::QDate) {
            if (!value.toDate().isValid())
                throw invalid("TIMESTAMP");
            // A QDate alone becomes midnight of that day.
            store(data, ISC_TIMESTAMP{FirebirdDateTime::fromDate(value.toDate()), 0});
        } else {
            throw unsuitable(value, "TIMESTAMP");
        }
        return;
    case SQL_BLOB: {
        // Bytes are written unchanged. Text goes through the marker's codec for a text blob
        // (subtype 1) and through the connection codec for any other subtype.
        QByteArray bytes;
        if (isBytes(value))
            bytes = value.toByteArray();
        else if (described.sqlsubtype == 1)
            bytes = m_codecs[index].encode(textOf(value));
        else
            bytes = m_connectionCodec.encode(textOf(value));
        // The blob is created in the executing transaction, and only its id is stored in the
        // marker.
        store(data, FirebirdBlob::write(api, database, transaction, bytes));
        return;
    }
    case SQL_BOOLEAN:
        if (isText(value)) {
            // TRUE, FALSE and UNKNOWN as the server reads them.
            bindText(index, m_connectionCodec.encode(value.toString().trimmed()), 0);
        } else {
            bool ok = false;
            const qlonglong number = value.toLongLong(&ok);
            // A Bool is stored as it is. Any other value must convert to an integer, and any
            // nonzero integer means true, so 2 binds TRUE.
            if (value.metaType().id() != QMetaType::Bool && !ok)
                throw unsuitable(value, "BOOLEAN");
            store(data, FB_BOOLEAN(value.metaType().id() == QMetaType::Bool ? value.toBool() : number != 0));
        }
        return;
    default:
        // A marker whose type the server leaves open ("? IS NULL") or a
        // type of a newer server: the server converts the text.
        bindText(index, isBytes(value) ? value.toByteArray() : m_connectionCodec.encode(textOf(value)), 0);
        return;
    }
}
