#pragma once

#include "db/Driver.h"

#include <QIODevice>
#include <QString>
#include <QVariant>
#include <QXmlStreamWriter>
#include <vector>

// Writes a result as the XML data packet of an in-memory client table, UTF-8:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0">
//     <METADATA><FIELDS>
//       <FIELD attrname="NR" fieldtype="i4"/>
//       <FIELD attrname="NAME" fieldtype="string" WIDTH="40"/>
//     </FIELDS><PARAMS/></METADATA>
//     <ROWDATA><ROW NR="1" NAME="Müller"/></ROWDATA>
//   </DATAPACKET>
//
// Field types (fieldtype, further attributes) and value forms:
//   string (WIDTH = length in characters; ftFixedChar with SUBTYPE="FixedChar",
//     ftWideString as string.uni)                    text as it is
//   i2, i4 (ftAutoInc with SUBTYPE="Autoinc"), i8, ui2  decimal integer
//   boolean                                          TRUE / FALSE
//   r8 (ftCurrency with SUBTYPE="Money")             C form, "." as separator
//   fixed (ftBCD), fixedFMT (ftFMTBcd), with WIDTH = precision and
//     DECIMALS = scale                                exact decimal, C form
//   date                                              yyyymmdd
//   time                                              hhmmsszzz
//   dateTime (ftDateTime), SQLdateTime (ftTimeStamp)  yyyymmddThh:mm:sszzz
//   bin.hex with SUBTYPE="Binary" (binary large objects, ftGraphic with
//     "Graphics"), "Text" (memos, the text's UTF-8 bytes), "Formatted"
//     (ftFmtMemo); bin.hex with WIDTH for fixed and variable bytes  base64
// A NULL value has no attribute in its ROW; an empty text is an empty
// attribute. A column name that is no XML name is written as attrname in an
// encoded form (each character that may not stand there as _xHHHH_) with the
// name itself in fieldname; a name that repeats gets "_2", "_3", ...
class XmlDataPacketWriter
{
public:
    XmlDataPacketWriter(QIODevice &device, const std::vector<TFieldDesc> &fields);

    // The declaration, METADATA and the start of ROWDATA.
    void begin();
    // One ROW; `values` holds one value per field in the forms of DbValue.h.
    // A text that XML cannot hold (control characters other than tab, line
    // feed and carriage return) throws QuendraError naming the column.
    void writeRow(const std::vector<QVariant> &values);
    // Closes the open elements; false when writing to the device failed.
    bool finish();

    // The packet's type code of a field type (for tests and readers).
    static QString fieldTypeCode(TFieldType type);
    // The value form of one value of a field of that type; empty for NULL.
    static QString valueText(const QVariant &value, TFieldType type);
    // An XML name for a column name (see above, without the repeat suffix).
    static QString attributeName(const QString &columnName);

private:
    void writeField(const TFieldDesc &field, const QString &attribute);

    QXmlStreamWriter m_xml;
    std::vector<TFieldDesc> m_fields;
    std::vector<QString> m_attributes;
};
