#pragma once

#include <QStringView>

// Whether `sql` is one INSERT INTO table [(columns)] VALUES (...) and
// nothing else: no RETURNING, no SELECT as the source, no "?" marker. Such a
// statement inserts exactly one row when it succeeds (the server counts one
// also for a view whose trigger writes nothing), so it can run without
// being prepared and asked for its row count. Comments and quoted text are
// read as the server reads them; anything unusual answers false.
bool IsFirebirdSingleRowInsert(QStringView sql);
