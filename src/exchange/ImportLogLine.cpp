/*
 * Builds the import's German log lines: the table name in capitals and a colon, then either the
 * imported count with a bracketed summary of refused rows and the seconds taken, or a note that
 * the file is missing or unreadable.
 */
#include "exchange/ImportLogLine.h"

namespace {

// "FK 1  IX 1": each class of refused rows with its count, two blanks apart;
// empty when no row was refused.
QString errorSummary(const TImportResult &result)
{
    QString text;
    const auto append = [&text](const char *label, qint32 count) {
        if (count > 0)
            text += QLatin1String(label) + QLatin1Char(' ') + QString::number(count) + QLatin1String("  ");
    };
    append("FK", result.ForeignKeyErrors);
    append("IX", result.DuplicateKeyErrors);
    append("UE", result.OtherErrors);
    // Trimming drops the two blanks after the last count, so FK 1 and IX 1 become "[FK 1  IX 1] ";
    // with nothing refused the summary is empty.
    text = text.trimmed();
    if (text.isEmpty())
        return text;
    return QLatin1Char('[') + text + QLatin1String("] ");
}

} // namespace

QString ImportLogLine(const QString &table, const TImportResult &result, qint64 seconds)
{
    return table.toUpper() + QLatin1String(": ") + QString::number(result.Imported) + QStringLiteral(" Sätze importiert ")
        + errorSummary(result) + QLatin1Char('(') + QString::number(seconds) + QLatin1String(" sek)");
}

QString ImportLogLineFileMissing(const QString &table)
{
    return table.toUpper() + QStringLiteral(": Datei nicht gefunden");
}

QString ImportLogLineFileUnreadable(const QString &table)
{
    return table.toUpper() + QStringLiteral(": Datei konnte nicht gelesen werden");
}
