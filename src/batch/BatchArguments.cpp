/*
 * Parses a command's argument list into flags, value options and positional arguments, then checks
 * the folder option and table names that export and import both need. ParseBatchArguments stops at
 * the first problem and returns its German text, leaving `result` partly filled.
 * CheckFolderAndTables works on the already parsed result afterwards.
 */
#include "batch/BatchArguments.h"

#include <QCoreApplication>

QString ParseBatchArguments(const QStringList &args, const QStringList &flagNames, const QStringList &valueOptionNames,
                            BatchArguments &result)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // A lone "-" and everything after "--" count as positional, so ["--", "-x"] gives the
        // positional name "-x".
        if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            result.positional.append(arg);
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (flagNames.contains(arg)) {
            // A repeated flag is refused, not merged into the set.
            if (result.flags.contains(arg))
                return QCoreApplication::translate("BatchArguments", "Die Option %1 ist mehrfach angegeben.").arg(arg);
            result.flags.insert(arg);
        } else if (valueOptionNames.contains(arg)) {
            if (result.values.contains(arg))
                return QCoreApplication::translate("BatchArguments", "Die Option %1 ist mehrfach angegeben.").arg(arg);
            if (i + 1 >= args.size())
                return QCoreApplication::translate("BatchArguments", "Die Option %1 braucht einen Wert.").arg(arg);
            // The next argument is taken as the value even if it starts with "-": ["--dir",
            // "--header"] gives --dir the value "--header".
            result.values.insert(arg, args.at(++i));
        } else {
            return QCoreApplication::translate("BatchArguments", "Unbekannte Option: %1").arg(arg);
        }
    }
    return QString();
}

QString CheckFolderAndTables(const BatchArguments &arguments, const QString &dirOption)
{
    // An option given with an empty value counts as missing.
    if (!arguments.hasValue(dirOption) || arguments.value(dirOption).isEmpty())
        return QCoreApplication::translate("BatchArguments", "Kein Verzeichnis angegeben (--dir).");
    if (arguments.positional.isEmpty())
        return QCoreApplication::translate("BatchArguments", "Keine Tabelle angegeben.");
    for (const QString &table : arguments.positional) {
        // A name of only blanks is refused as well, though the name itself is kept untrimmed.
        if (table.trimmed().isEmpty())
            return QCoreApplication::translate("BatchArguments", "Der Tabellenname ist leer.");
    }
    return QString();
}
