#pragma once

#include "db/DatabaseKind.h"

#include <QString>
#include <array>
#include <optional>

// A server kind as connection texts, profile keys and quendra-batch's --kind
// name it. The one table of the kind suffixes: ".ib", ".ora", ".ms", ".my".
class KindSuffix
{
public:
    // The four kinds, in the order in which suffixes are compared.
    static const std::array<KindSuffix, 4> &all();

    // The kind a suffix names, letter case ignored; an empty suffix is
    // Interbase. Nothing for any other text (a suffix without its dot too).
    static std::optional<KindSuffix> fromSuffix(const QString &suffix);
    // The same, with every unknown suffix taken as Interbase.
    static KindSuffix fromSuffixOrInterbase(const QString &suffix);
    // The kind of a short name as --kind takes it ("ib", "ora", "ms", "my").
    static std::optional<KindSuffix> fromShortName(const QString &name);
    // The entry of a kind; dkCurrent stands for CurrentDatabaseKind().
    static KindSuffix of(DatabaseKind kind);

    DatabaseKind kind() const { return m_kind; }
    // In lower case with its dot, as profile files are written.
    QString suffix() const { return QLatin1Char('.') + m_shortName; }
    QString shortName() const { return m_shortName; }
    // How many fields of a connection text the kind reads: database, user
    // and password; MS SQL and MySQL put the host in front.
    int fieldCount() const { return m_hostField ? 4 : 3; }
    // The position (from 0) of the password field, the last one read.
    int passwordField() const { return fieldCount() - 1; }

private:
    KindSuffix(DatabaseKind kind, const char *shortName, bool hostField);

    DatabaseKind m_kind;
    QString m_shortName;
    bool m_hostField;
};
