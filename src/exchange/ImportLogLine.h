#pragma once

#include "exchange/CustomDataAccess.h"

#include <QString>

// The line the table import writes to its log for one table, for example
// "ARTIKEL: 118 Sätze importiert [FK 1  IX 1] (3 sek)".
QString ImportLogLine(const QString &table, const TImportResult &result, qint64 seconds);
