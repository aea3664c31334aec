/*
 * Owns one XSQLDA area, allocated with calloc and freed with free, plus a data buffer and an
 * indicator per variable kept beside it. resize drops those buffers with the old area, so
 * allocateBuffers must run again after every resize and describe.
 */
#include "db/firebird/FirebirdSqlda.h"

#include <cstdlib>
#include <new>

void FirebirdSqlda::resize(int variables)
{
    // Room never drops below one, so sqln stays positive even when zero variables are asked for.
    const int room = variables < 1 ? 1 : variables;
    auto *area = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(room)));
    if (!area)
        throw std::bad_alloc();
    area->version = SQLDA_VERSION1;
    area->sqln = short(room);
    m_area.reset(area);
    m_buffers.clear();
    m_indicators.clear();
}

void FirebirdSqlda::allocateBuffers()
{
    const int n = count();
    m_buffers.assign(n, {});
    m_indicators.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &var = m_area->sqlvar[i];
        std::size_t bytes = std::size_t(var.sqllen > 0 ? var.sqllen : 0);
        if ((var.sqltype & ~1) == SQL_VARYING)
            bytes += sizeof(short); // the length word before the text
        // Whole 8-byte units plus one: a VARCHAR(10) needs 10 + 2 = 12 bytes, so 12/8 + 1 = 2
        // units, 16 bytes; a zero length still gets one unit.
        m_buffers[i].assign(bytes / sizeof(std::int64_t) + 1, 0);
        var.sqldata = reinterpret_cast<char *>(m_buffers[i].data());
        var.sqlind = &m_indicators[i];
    }
}

void FirebirdSqlda::setData(int index, char *data, short length)
{
    XSQLVAR &var = m_area->sqlvar[index];
    var.sqldata = data;
    var.sqllen = length;
}

char *FirebirdSqlda::ownBuffer(int index)
{
    return reinterpret_cast<char *>(m_buffers[index].data());
}
