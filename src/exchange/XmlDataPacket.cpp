/*
 * Writes a result set as an XML data packet through a QXmlStreamWriter on the caller's device. The
 * constructor works out one attribute name per field up front and keeps it unique without regard
 * to case. begin() writes the declaration and METADATA with one FIELD per column, then opens
 * ROWDATA. writeRow() adds one ROW per call, and finish() closes ROWDATA and DATAPACKET and
 * reports whether writing failed, so the calls must come in that order. Each value becomes text
 * through valueText, which chooses base64, TRUE/FALSE, a compact date or time form or C-locale
 * text by field type. Column names and row texts are checked for characters XML cannot hold before
 * they are written.
 */
#include "exchange/XmlDataPacket.h"

#include "common/Error.h"
#include "db/DbValue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>

namespace {

// The name characters of XML 1.0 (fifth edition), without ":" (namespaces).
bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    // The ranges are inclusive and cover ASCII letters and '_' but no digits, '-' or '.', which
    // only isNameChar adds. Characters above U+FFFF arrive as surrogate halves, which lie in none
    // of these ranges, so attributeName encodes each half on its own.
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || (u >= 0xC0 && u <= 0xD6)
        || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) || (u >= 0x370 && u <= 0x37D)
        || (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) || (u >= 0x2070 && u <= 0x218F)
        || (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFDCF)
        || (u >= 0xFDF0 && u <= 0xFFFD);
}

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    // A name character is a name start or one of these: digits, '-', '.', the middle dot U+00B7,
    // combining marks U+0300–U+036F, and U+203F–U+2040.
    return isNameStart(c) || u == u'-' || u == u'.' || (u >= u'0' && u <= u'9') || u == 0xB7
        || (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040);
}

bool isXmlCharacter(char16_t c)
{
    // Code units from 0x20 upward pass except U+FFFE and U+FFFF; below 0x20 only tab, line feed
    // and carriage return pass. Surrogate halves pass here and are judged by
    // firstForbiddenCharacter.
    return c >= 0x20 ? (c != 0xFFFE && c != 0xFFFF) : (c == 0x09 || c == 0x0A || c == 0x0D);
}

// The first character of a text that an XML document cannot contain, or -1.
qsizetype firstForbiddenCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete surrogate pair skips both halves. A high half without a low half after it, or
        // a lone low half, falls through to the check below; for "a" followed by a lone U+D83D the
        // result is 1.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            return i;
    }
    return -1;
}

// The memo types ftMemo and ftOraClob count as binary too, so their text is written base64-encoded
// as bin.hex.
bool isBinaryType(TFieldType type)
{
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}

QString subtypeOf(TFieldType type)
{
    switch (type) {
    case ftFixedChar: return QStringLiteral("FixedChar");
    case ftAutoInc: return QStringLiteral("Autoinc");
    case ftCurrency: return QStringLiteral("Money");
    case ftBlob:
    case ftOraBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return QStringLiteral("Binary");
    case ftMemo:
    case ftOraClob: return QStringLiteral("Text");
    case ftFmtMemo: return QStringLiteral("Formatted");
    case ftGraphic: return QStringLiteral("Graphics");
    // An empty subtype makes writeField leave out the SUBTYPE attribute.
    default: return QString();
    }
}

QString bytesOf(const QVariant &value, TFieldType type)
{
    // Byte arrays are encoded as they are. Any other value is turned into text and its UTF-8 bytes
    // are encoded, so "Äb" (C3 84 62) becomes "w4Ri".
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toBase64());
    // Text large objects arrive as text: their UTF-8 bytes.
    return QString::fromLatin1(DbValue::toText(value, type).toUtf8().toBase64());
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString timeText(const QTime &time)
{
    // No separators: 13:05:07.042 gives "130507042".
    return time.toString(QStringLiteral("HHmmsszzz"));
}

QString dateTimeText(const QDateTime &moment)
{
    // Date and time are joined by a literal T, and milliseconds follow the seconds with no
    // separator.
    return moment.toString(QStringLiteral("yyyyMMdd'T'HH:mm:sszzz"));
}

QString temporalText(const QVariant &value, TFieldType type)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        if (type == ftDate)
            return dateText(value.toDate());
        // A plain QDate in a dateTime or timestamp field is taken as midnight UTC.
        return dateTimeText(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A QDateTime in a date field keeps only its date part, and in a time field only its time
        // part.
        if (type == ftDate)
            return dateText(moment.date());
        if (type == ftTime)
            return timeText(moment.time());
        return dateTimeText(moment);
    }
    default:
        // Any other variant type, such as text that holds a date, is written as QVariant::toString
        // gives it.
        return value.toString();
    }
}

} // namespace

XmlDataPacketWriter::XmlDataPacketWriter(QIODevice &device, const std::vector<TFieldDesc> &fields)
    : m_xml(&device), m_fields(fields)
{
    QSet<QString> used;
    for (const TFieldDesc &field : m_fields) {
        const QString base = attributeName(field.name);
        QString name = base;
        // Names are compared in lower case. Columns "Nr", "NR" and "nr" become "Nr", "NR_2" and
        // "nr_3", because "nr_2" is already taken by then.
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = base + QStringLiteral("_%1").arg(n);
        // Attribute names are case-sensitive in XML, but readers of the
        // packet look fields up without regard to case: keep them apart.
        used.insert(name.toLower());
        // m_attributes stays index-aligned with m_fields; begin() and writeRow() pair them by
        // position.
        m_attributes.push_back(name);
    }
}

QString XmlDataPacketWriter::attributeName(const QString &columnName)
{
    QString name;
    for (qsizetype i = 0; i < columnName.size(); ++i) {
        const QChar c = columnName.at(i);
        // The start rule applies while the output is still empty, not just at index 0. After an
        // encoded first character, the name already begins with '_', so later characters are
        // judged as name characters.
        const bool allowed = name.isEmpty() ? isNameStart(c) : isNameChar(c);
        if (allowed && c != u'_')
            name += c;
        else if (c == u'_' && !(i + 1 < columnName.size() && columnName.at(i + 1) == u'x'))
            name += c;   // "_x" could be read as the start of an encoded character
        else
            name += QStringLiteral("_x%1_").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    // An empty column name still needs a valid, non-empty attribute name.
    if (name.isEmpty())
        name = QStringLiteral("_x0000_");
    return name;
}

QString XmlDataPacketWriter::fieldTypeCode(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftUnknown: return QStringLiteral("string");
    case ftWideString: return QStringLiteral("string.uni");
    case ftSmallint: return QStringLiteral("i2");
    case ftInteger:
    case ftAutoInc: return QStringLiteral("i4");
    case ftWord: return QStringLiteral("ui2");
    case ftLargeint: return QStringLiteral("i8");
    case ftBoolean: return QStringLiteral("boolean");
    case ftFloat:
    case ftCurrency: return QStringLiteral("r8");
    case ftBCD: return QStringLiteral("fixed");
    case ftFMTBcd: return QStringLiteral("fixedFMT");
    case ftDate: return QStringLiteral("date");
    case ftTime: return QStringLiteral("time");
    case ftDateTime: return QStringLiteral("dateTime");
    case ftTimeStamp: return QStringLiteral("SQLdateTime");
    // Unlisted types fall back to bin.hex when they are binary and to string otherwise, the same
    // as ftUnknown.
    default: return isBinaryType(type) ? QStringLiteral("bin.hex") : QStringLiteral("string");
    }
}

QString XmlDataPacketWriter::valueText(const QVariant &value, TFieldType type)
{
    if (!value.isValid())
        return QString();
    // The binary check runs before the switch, so memo fields come out as base64 and not as plain
    // text.
    if (isBinaryType(type))
        return bytesOf(value, type);
    switch (type) {
    case ftBoolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return temporalText(value, type);
    default:
        // Numbers in the C form, exact decimals as they came, text as it is.
        return DbValue::toText(value, type, QLocale::c());
    }
}

void XmlDataPacketWriter::writeField(const TFieldDesc &field, const QString &attribute)
{
    m_xml.writeEmptyElement(QStringLiteral("FIELD"));
    m_xml.writeAttribute(QStringLiteral("attrname"), attribute);
    // fieldname is written only when the attribute name differs, which happens after encoding or a
    // repeat suffix.
    if (attribute != field.name)
        m_xml.writeAttribute(QStringLiteral("fieldname"), field.name);
    m_xml.writeAttribute(QStringLiteral("fieldtype"), fieldTypeCode(field.type));
    if (field.type == ftBCD || field.type == ftFMTBcd) {
        m_xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(field.scale));
        // With a precision of zero or less, WIDTH is left out and only DECIMALS is written.
        if (field.precision > 0)
            m_xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(field.precision));
    }
    const QString subtype = subtypeOf(field.type);
    if (!subtype.isEmpty())
        m_xml.writeAttribute(QStringLiteral("SUBTYPE"), subtype);
    // The BCD types are not in this list, so WIDTH never appears twice on one FIELD.
    const bool sized = field.type == ftString || field.type == ftFixedChar || field.type == ftWideString
        || field.type == ftBytes || field.type == ftVarBytes;
    if (sized && field.size > 0)
        m_xml.writeAttribute(QStringLiteral("WIDTH"),
                             QString::number(field.type == ftWideString ? field.size * 2 : field.size));
}

void XmlDataPacketWriter::begin()
{
    m_xml.setAutoFormatting(false);
    // Auto-formatting is off, so no whitespace is added between elements; the second argument
    // writes standalone="yes".
    m_xml.writeStartDocument(QStringLiteral("1.0"), true);
    m_xml.writeStartElement(QStringLiteral("DATAPACKET"));
    m_xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    m_xml.writeStartElement(QStringLiteral("METADATA"));
    m_xml.writeStartElement(QStringLiteral("FIELDS"));
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // Each name is checked just before its own FIELD is written. On a throw, the FIELD
        // elements of the earlier columns are already on the device.
        const qsizetype bad = firstForbiddenCharacter(m_fields[i].name);
        if (bad >= 0)
            throw QuendraError(QCoreApplication::translate("XmlDataPacket",
                                                           "Der Spaltenname „%1“ enthält ein Zeichen (U+%2), das "
                                                           "in einer XML-Datei nicht stehen kann.")
                                   .arg(m_fields[i].name)
                                   .arg(QString::number(m_fields[i].name.at(bad).unicode(), 16).toUpper().rightJustified(4, u'0')));
        writeField(m_fields[i], m_attributes[i]);
    }
    m_xml.writeEndElement();   // FIELDS
    m_xml.writeEmptyElement(QStringLiteral("PARAMS"));
    m_xml.writeEndElement();   // METADATA
    m_xml.writeStartElement(QStringLiteral("ROWDATA"));
}

void XmlDataPacketWriter::writeRow(const std::vector<QVariant> &values)
{
    // Check the whole row first so that no half ROW element is written.
    std::vector<QString> texts(m_fields.size());
    // Missing trailing values are treated like NULL and get no attribute; values beyond the field
    // count are ignored.
    for (std::size_t i = 0; i < m_fields.size() && i < values.size(); ++i) {
        if (!values[i].isValid())
            continue;
        texts[i] = valueText(values[i], m_fields[i].type);
        // A valid value keeps a non-null text even when valueText returns a null one.
        if (texts[i].isNull())
            texts[i] = QStringLiteral("");
        const qsizetype bad = firstForbiddenCharacter(texts[i]);
        if (bad >= 0)
            throw QuendraError(QCoreApplication::translate("XmlDataPacket",
                                                           "Der Wert der Spalte „%1“ enthält ein Steuerzeichen "
                                                           "(U+%2), das in einer XML-Datei nicht stehen kann.")
                                   .arg(m_fields[i].name)
                                   .arg(QString::number(texts[i].at(bad).unicode(), 16).toUpper().rightJustified(4, u'0')));
    }
    m_xml.writeEmptyElement(QStringLiteral("ROW"));
    for (std::size_t i = 0; i < m_fields.size() && i < values.size(); ++i) {
        // Validity alone decides whether the attribute appears, so an empty text gives an empty
        // attribute and NULL gives none.
        if (values[i].isValid())
            m_xml.writeAttribute(m_attributes[i], texts[i]);
    }
}

bool XmlDataPacketWriter::finish()
{
    m_xml.writeEndElement();   // ROWDATA
    m_xml.writeEndElement();   // DATAPACKET
    m_xml.writeEndDocument();
    // Write failures on the device during any earlier call are reported only here.
    return !m_xml.hasError();
}
