#pragma once

#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdSqlda.h"
#include "db/firebird/FirebirdTextCodec.h"

#include <QByteArray>
#include <QVariant>
#include <vector>

// Puts parameter values into a statement's input area, each converted to the
// type the server described for its marker. Text goes out in the marker's
// character set, decimals exactly from their text, blobs through blob
// handles in the executing transaction.
class FirebirdParamBinder
{
public:
    // `input` is the described input area; `codecs` holds per marker the
    // codec of its character set (text and text blobs), `connectionCodec`
    // serves every other text that must become bytes.
    FirebirdParamBinder(FirebirdSqlda &input, std::vector<FirebirdTextCodec> codecs,
                        FirebirdTextCodec connectionCodec);

    int count() const { return int(m_described.size()); }

    // Throws DbError (German, naming the marker's position) when a value does
    // not fit its marker.
    void bind(const std::vector<QVariant> &values, const FirebirdApi &api, isc_db_handle *database,
              isc_tr_handle *transaction);

private:
    void bindOne(int index, const QVariant &value, const FirebirdApi &api, isc_db_handle *database,
                 isc_tr_handle *transaction);
    void bindText(int index, QByteArray bytes, short charsetId);

    FirebirdSqlda &m_input;
    std::vector<XSQLVAR> m_described; // the server's description, restored before every bind
    std::vector<FirebirdTextCodec> m_codecs;
    FirebirdTextCodec m_connectionCodec;
    std::vector<QByteArray> m_texts;  // bytes of text parameters during one execution
};
