#pragma once

#include "exchange/CustomDataAccess.h"

#include <QString>

// The line the table import writes to its log for one table, for example
// "ARTIKEL: 118 Sätze importiert [FK 1  IX 1] (3 sek)".
QString ImportLogLine(const QString &table, const TImportResult &result, qint64 seconds);

// The line of a table whose file is missing: "ARTIKEL: Datei nicht gefunden".
QString ImportLogLineFileMissing(const QString &table);

// The line of a table whose file exists but cannot be read:
// "ARTIKEL: Datei konnte nicht gelesen werden".
QString ImportLogLineFileUnreadable(const QString &table);
