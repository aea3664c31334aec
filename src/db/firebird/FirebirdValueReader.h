#pragma once

#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdColumn.h"

#include <QVariant>

// Turns the fetched bytes of one column into the program's value form
// (see DbValue.h): exact decimals as text, blobs read in full.
class FirebirdValueReader
{
public:
    FirebirdValueReader(const FirebirdApi &api, isc_db_handle *database, isc_tr_handle *transaction)
        : m_api(api), m_database(database), m_transaction(transaction)
    {
    }

    QVariant read(const XSQLVAR &var, const FirebirdColumn &column) const;

private:
    const FirebirdApi &m_api;
    isc_db_handle *m_database;
    isc_tr_handle *m_transaction;
};
