#pragma once

#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdTextCodec.h"

#include <QByteArray>
#include <QHash>
#include <map>
#include <optional>

// What a connection learns once from the system tables and keeps: the
// character sets (for sizes in characters and text conversion) and the
// declared precision of decimal columns, which result descriptions lack.
class FirebirdMetadata
{
public:
    FirebirdMetadata(const FirebirdApi &api, isc_db_handle *database, unsigned short dialect);

    // Bytes per character of a character set id (1 when unknown).
    int bytesPerCharacter(int charsetId, isc_tr_handle *transaction);
    // The codec of a character set id (NONE when unknown).
    FirebirdTextCodec codec(int charsetId, isc_tr_handle *transaction);

    // The declared precision of a column of a table or view, by the names
    // as the result description gives them; nothing when it has none.
    std::optional<int> declaredPrecision(const QByteArray &relation, const QByteArray &field,
                                         isc_tr_handle *transaction);

    // Forgets the column cache: a definition statement may have changed it.
    void forgetColumns() { m_precisions.clear(); }

private:
    struct Charset {
        int bytesPerCharacter = 1;
        FirebirdTextCodec codec;
    };
    const Charset *charset(int charsetId, isc_tr_handle *transaction);

    const FirebirdApi &m_api;
    isc_db_handle *m_database;
    unsigned short m_dialect;
    bool m_charsetsLoaded = false;
    std::map<int, Charset> m_charsets;
    // relation -> (field -> precision; 0 = none declared)
    QHash<QByteArray, QHash<QByteArray, int>> m_precisions;
};
