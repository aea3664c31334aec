#pragma once

#include <QString>
#include <vector>

// The ";"-separated fields of a connection text as typed, quotes kept, so
// that one field can be replaced and the text put together again unchanged
// everywhere else. Quoting follows the profile files: a field in double
// quotes may hold ";".
class ConnectionTextFields
{
public:
    explicit ConnectionTextFields(const QString &connectionText);

    // The position (from 0) of the password field for a kind suffix
    // ("" and ".ib", ".ora": the third field; ".ms", ".my": the fourth;
    // letter case ignored). Unknown suffixes count as Interbase.
    static int passwordIndex(const QString &suffix);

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

    // The connection text with a non-empty password field replaced by
    // asterisks, for the window caption and the history lists.
    static QString masked(const QString &suffix, const QString &connectionText);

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
