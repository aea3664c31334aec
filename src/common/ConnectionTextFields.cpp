/*
 * Splits a connection text into its ";"-separated fields with their quotes kept, so that a single
 * field can be changed and text() rebuilds everything else unchanged. Each Field remembers whether
 * a ";" followed it, which keeps a trailing ";" intact. masked builds on this to hide the password
 * field.
 */
#include "common/ConnectionTextFields.h"

#include "exchange/CsvField.h"

ConnectionTextFields::ConnectionTextFields(const QString &connectionText)
{
    // The same cut as the profile reader's: ";" outside double quotes ends a field.
    Field field;
    bool inQuotes = false;
    for (const QChar ch : connectionText) {
        // A quote toggles the state and is kept in raw; a doubled quote inside quotes toggles
        // twice, so the text stays quoted.
        if (ch == u'"') {
            inQuotes = !inQuotes;
        } else if (ch == u';' && !inQuotes) {
            field.separatorFollows = true;
            m_fields.push_back(field);
            field = Field();
            continue;
        }
        field.raw.append(ch);
    }
    // A text ending in ";" leaves an empty last field that is not stored; its ";" survives through
    // separatorFollows of the field before it.
    if (!field.raw.isEmpty())
        m_fields.push_back(field);
}

QStringList ConnectionTextFields::cutValues(const QString &connectionText, int count, QString *rest)
{
    QString remaining = connectionText;
    QStringList values;
    // Each call cuts one field from the front of remaining, so rest gets what follows the count-th
    // field.
    for (int i = 0; i < count; ++i)
        values.append(UnquoteCsvField(ExtractCsvField(remaining, u';')));
    if (rest)
        *rest = remaining;
    return values;
}

QString ConnectionTextFields::value(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return UnquoteCsvField(m_fields[static_cast<size_t>(index)].raw);
}

QString ConnectionTextFields::rawText(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return m_fields[static_cast<size_t>(index)].raw;
}

QString ConnectionTextFields::quoteField(const QString &value)
{
    // Quotes only where the field cut needs them, so that a plain value
    // comes back exactly as it was typed.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void ConnectionTextFields::setValue(int index, const QString &value)
{
    setRawText(index, quoteField(value));
}

void ConnectionTextFields::setRawText(int index, const QString &text)
{
    if (index < 0)
        return;
    // Missing fields before it are added empty.
    while (count() <= index) {
        if (!m_fields.empty())
            m_fields.back().separatorFollows = true;
        m_fields.push_back(Field());
    }
    m_fields[static_cast<size_t>(index)].raw = text;
}

QString ConnectionTextFields::text() const
{
    QString result;
    for (const Field &field : m_fields) {
        result += field.raw;
        if (field.separatorFollows)
            result += QLatin1Char(';');
    }
    return result;
}

qsizetype ConnectionTextFields::unclosedQuote(const QString &connectionText)
{
    qsizetype opened = -1;
    for (qsizetype i = 0; i < connectionText.size(); ++i) {
        if (connectionText.at(i) == u'"')
            opened = opened < 0 ? i : -1;
    }
    return opened;
}

QString ConnectionTextFields::masked(const QString &connectionText, int index)
{
    if (const qsizetype quote = unclosedQuote(connectionText); quote >= 0)
        return connectionText.left(quote) + mask();
    ConnectionTextFields fields(connectionText);
    // An empty or missing password field leaves the text unchanged, so no mask suggests a password
    // that is not there.
    if (fields.value(index).isEmpty())
        return connectionText;
    fields.setRawText(index, mask());
    return fields.text();
}
