#pragma once

#include "db/Driver.h"
#include "db/firebird/FirebirdMetadata.h"
#include "db/firebird/FirebirdTextCodec.h"

#include <ibase.h>

// One column of a result (or one parameter of a statement) as the backend
// reads or writes it: the program's description plus what the conversion
// needs from the server's description.
struct FirebirdColumn {
    TFieldDesc desc;
    short sqlType = 0;        // without the nullable bit
    int decimals = 0;         // digits after the separator of a scaled value
    int characters = 0;       // declared length in characters (text)
    FirebirdTextCodec codec;  // text and text blobs

    // Builds the column from a described variable; `nameCodec` decodes the
    // column name. Looks up the declared precision of decimals and the
    // character set through `metadata` in `transaction`.
    static FirebirdColumn describe(const XSQLVAR &var, FirebirdMetadata &metadata, isc_tr_handle *transaction,
                                   const FirebirdTextCodec &nameCodec);
};
