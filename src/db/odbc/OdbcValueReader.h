#pragma once

#include "db/odbc/OdbcColumn.h"

#include <QByteArray>
#include <QVariant>
#include <sql.h>
#include <vector>

class OdbcStatementHandle;

// Reads the values of the current row with SQLGetData into the driver
// layer's forms. Long text and binary values come in pieces and are joined,
// so a value of any size arrives whole.
class OdbcValueReader
{
public:
    // The value of a column (1-based, read in ascending order); an invalid
    // QVariant for NULL. Throws the driver's error, or a German DbError for
    // a value that has no form of its type.
    QVariant read(const OdbcStatementHandle &statement, SQLUSMALLINT number, const OdbcColumn &column);

private:
    // The whole value as bytes of `cType`; false for NULL.
    bool readPieces(const OdbcStatementHandle &statement, SQLUSMALLINT number, SQLSMALLINT cType,
                    qsizetype terminatorBytes, QByteArray &value);
    // A value of fixed size; false for NULL.
    bool readFixed(const OdbcStatementHandle &statement, SQLUSMALLINT number, SQLSMALLINT cType, void *target,
                   SQLLEN size);

    QByteArray m_buffer;
};
