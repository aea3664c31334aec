/*
 * Caches catalog facts for one connection. All character sets are read once on first use, and
 * column precisions are read one table or view at a time. Each lookup runs its query through
 * FirebirdCatalogQuery in the transaction the caller passes. forgetColumns clears only the column
 * cache.
 */
#include "db/firebird/FirebirdMetadata.h"

#include "db/firebird/FirebirdCatalogQuery.h"

FirebirdMetadata::FirebirdMetadata(const FirebirdApi &api, isc_db_handle *database, unsigned short dialect)
    : m_api(api), m_database(database), m_dialect(dialect)
{
}

const FirebirdMetadata::Charset *FirebirdMetadata::charset(int charsetId, isc_tr_handle *transaction)
{
    // The first call reads every character set, and later calls use the map whatever the id or
    // transaction. The map is filled locally and moved in after the query returns.
    if (!m_charsetsLoaded) {
        std::map<int, Charset> charsets;
        FirebirdCatalogQuery query(m_api, m_database, transaction, m_dialect);
        query.run("select rdb$character_set_id, rdb$bytes_per_character, rdb$character_set_name "
                  "from rdb$character_sets",
                  {}, [&charsets](const FirebirdSqlda &row) {
                      Charset entry;
                      entry.bytesPerCharacter = int(FirebirdCatalogQuery::integerAt(row, 1));
                      // Keeps every stored width at least 1.
                      if (entry.bytesPerCharacter < 1)
                          entry.bytesPerCharacter = 1;
                      entry.codec = FirebirdTextCodec(QString::fromLatin1(FirebirdCatalogQuery::textAt(row, 2)));
                      charsets[int(FirebirdCatalogQuery::integerAt(row, 0))] = entry;
                  });
        m_charsets = std::move(charsets);
        m_charsetsLoaded = true;
    }
    const auto it = m_charsets.find(charsetId);
    return it == m_charsets.end() ? nullptr : &it->second;
}

int FirebirdMetadata::bytesPerCharacter(int charsetId, isc_tr_handle *transaction)
{
    const Charset *entry = charset(charsetId, transaction);
    return entry ? entry->bytesPerCharacter : 1;
}

FirebirdTextCodec FirebirdMetadata::codec(int charsetId, isc_tr_handle *transaction)
{
    const Charset *entry = charset(charsetId, transaction);
    return entry ? entry->codec : FirebirdTextCodec();
}

std::optional<int> FirebirdMetadata::declaredPrecision(const QByteArray &relation, const QByteArray &field,
                                                        isc_tr_handle *transaction)
{
    // Empty names end here without a query.
    if (relation.isEmpty() || field.isEmpty())
        return std::nullopt;
    auto it = m_precisions.find(relation);
    if (it == m_precisions.end()) {
        // One query per table or view: its other columns follow soon.
        QHash<QByteArray, int> fields;
        FirebirdCatalogQuery query(m_api, m_database, transaction, m_dialect);
        query.run("select rf.rdb$field_name, f.rdb$field_precision "
                  "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                  "where rf.rdb$relation_name = ?",
                  {relation}, [&fields](const FirebirdSqlda &row) {
                      fields.insert(FirebirdCatalogQuery::textAt(row, 0),
                                    int(FirebirdCatalogQuery::integerAt(row, 1)));
                  });
        // Cached even when empty, so an unknown name is queried only once until forgetColumns.
        it = m_precisions.insert(relation, fields);
    }
    const auto field_it = it->constFind(field);
    // A precision of 0 or below, stored for columns with none declared, gives nothing, as does a
    // field the table lacks.
    if (field_it == it->constEnd() || *field_it <= 0)
        return std::nullopt;
    return *field_it;
}
