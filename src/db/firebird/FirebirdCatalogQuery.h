#pragma once

#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdSqlda.h"

#include <QByteArray>
#include <functional>
#include <vector>

// A small query on the system tables, run below the statement layer: it
// serves that layer's own descriptions (character sets, declared precision)
// and therefore must not need them. Parameters are text; each row is handed
// over as the raw output area.
class FirebirdCatalogQuery
{
public:
    FirebirdCatalogQuery(const FirebirdApi &api, isc_db_handle *database, isc_tr_handle *transaction,
                         unsigned short dialect);

    using RowHandler = std::function<void(const FirebirdSqlda &row)>;
    void run(const char *sql, const std::vector<QByteArray> &textParameters, const RowHandler &onRow);

    // Reading helpers for the row area (NULL reads as 0 or empty).
    static qint64 integerAt(const FirebirdSqlda &row, int column);
    // Text with trailing blanks removed, as bytes in the connection set.
    static QByteArray textAt(const FirebirdSqlda &row, int column);

private:
    const FirebirdApi &m_api;
    isc_db_handle *m_database;
    isc_tr_handle *m_transaction;
    unsigned short m_dialect;
};
