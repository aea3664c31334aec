#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The arguments of one command: flags ("--header"), options with a value
// ("--dir DIR") and the remaining positional arguments. "--" ends the
// options, so a name may start with "-".
struct BatchArguments {
    QSet<QString> flags;
    QMap<QString, QString> values;
    QStringList positional;

    bool has(const QString &flag) const { return flags.contains(flag); }
    QString value(const QString &option) const { return values.value(option); }
    bool hasValue(const QString &option) const { return values.contains(option); }
};

// Reads `args` knowing the command's flags and value options; returns a
// German problem text (unknown option, missing value, an option given
// twice), or an empty text when the arguments are fine.
QString ParseBatchArguments(const QStringList &args, const QStringList &flagNames, const QStringList &valueOptionNames,
                            BatchArguments &result);

// The check export and import share: a folder given with `dirOption` and at
// least one table name, none of them empty. A German problem text, or empty.
QString CheckFolderAndTables(const BatchArguments &arguments, const QString &dirOption);
