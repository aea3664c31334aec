#pragma once

#include "db/FieldType.h"

#include <QString>
#include <QVariant>
#include <vector>

// One named statement parameter: a type and a value (an invalid QVariant is NULL).
struct TParam {
    QString name;
    TFieldType type = ftUnknown;
    QVariant value;

    bool isNull() const { return !value.isValid(); }
    void clear() { value = QVariant(); }
};

// The parameters of a prepared statement, in the order of their first
// appearance in the text. A name that appears several times is one parameter.
class SqlParams
{
public:
    void clear() { m_params.clear(); }
    int count() const { return int(m_params.size()); }
    TParam &operator[](int index) { return m_params.at(index); }
    const TParam &operator[](int index) const { return m_params.at(index); }

    // The parameter of that name (letter case ignored), or nullptr.
    TParam *find(const QString &name);
    const TParam *find(const QString &name) const;
    // Throws DbError with a German message when there is no such parameter.
    TParam &byName(const QString &name);

    // Appends a parameter unless one of that name exists; returns its index.
    int add(const QString &name);
    // Every parameter becomes NULL (types stay).
    void clearValues();

private:
    std::vector<TParam> m_params;
};

// A statement text with ":name" markers turned into the positional "?"
// markers the client libraries take, and for each "?" the index of its
// parameter in the SqlParams. Quotes ('..', "..", `..`), comments (-- and
// /* */) and "::" are respected; ":" not followed by a name stays as it is.
struct ParsedStatement {
    QString text;                 // with "?" markers
    std::vector<int> markerParams; // per "?", the parameter index
};

ParsedStatement ParseParameters(const QString &statement, SqlParams &params);
