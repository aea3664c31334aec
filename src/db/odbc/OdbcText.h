#pragma once

#include <QString>
#include <sqltypes.h>

// The manager's wide-character functions take UTF-16 (SQLWCHAR is a 16-bit
// unit with unixODBC), the form QString keeps its text in: no conversion.
namespace OdbcText {

// The text as the null-terminated argument of a wide function. The pointer
// lives as long as `text` is unchanged.
inline SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(text.utf16())));
}

// `length` code units of a wide result.
inline QString fromWide(const SQLWCHAR *data, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(data), length);
}

} // namespace OdbcText
