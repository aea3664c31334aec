#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The ";"-separated fields of a connection text as typed, quotes kept, so
// that one field can be replaced and the text put together again unchanged
// everywhere else. Quoting follows the profile files: a field in double
// quotes may hold ";".
class ConnectionTextFields
{
public:
    explicit ConnectionTextFields(const QString &connectionText);

    // The values of the first `count` fields, cut one by one from the front
    // as the profile format does (quotes undone); missing ones are empty.
    // `rest`, when given, receives the text after them, as it stands.
    static QStringList cutValues(const QString &connectionText, int count, QString *rest = nullptr);

    int count() const { return static_cast<int>(m_fields.size()); }
    // The field's value: quotes undone.
    QString value(int index) const;
    // The field exactly as written, quotes included.
    QString rawText(int index) const;
    // Replaces the field by `value`, in double quotes when it holds ";" or a quote.
    void setValue(int index, const QString &value);
    // Replaces the field by `text` exactly as given.
    void setRawText(int index, const QString &text);
    QString text() const;

    // The connection text with a non-empty field `passwordIndex` (from 0)
    // replaced by asterisks, for the window caption and the history lists.
    // A quote that is never closed swallows the fields after it, the
    // password too: everything from that quote on is masked then.
    static QString masked(const QString &connectionText, int passwordIndex);

    // The position of a double quote that is never closed, or -1.
    static qsizetype unclosedQuote(const QString &connectionText);

    // A value as a field text: in double quotes (quotes doubled) when it
    // holds ";" or a quote, otherwise as it is.
    static QString quoteField(const QString &value);

    static QString mask() { return QStringLiteral("*****"); }

private:
    struct Field {
        QString raw;
        bool separatorFollows = false;
    };
    std::vector<Field> m_fields;
};
