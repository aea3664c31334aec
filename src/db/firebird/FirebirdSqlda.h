#pragma once

#include <ibase.h>

#include <QByteArray>
#include <memory>
#include <vector>

// An XSQLDA with room for its variables and a data and indicator buffer for
// each of them, owned together so nothing points into freed memory.
class FirebirdSqlda
{
public:
    FirebirdSqlda() { resize(1); }

    XSQLDA *get() { return m_area.get(); }
    const XSQLDA *get() const { return m_area.get(); }
    int count() const { return m_area->sqld; }
    XSQLVAR &variable(int index) { return m_area->sqlvar[index]; }
    const XSQLVAR &variable(int index) const { return m_area->sqlvar[index]; }

    // Room for `variables` entries; the described contents are lost.
    void resize(int variables);
    // True when the described count does not fit the allocated room.
    bool needsMoreRoom() const { return m_area->sqld > m_area->sqln; }

    // Gives every described variable a data buffer of its described length
    // and an indicator, as the server writes them on fetch.
    void allocateBuffers();
    // Points a variable at caller-owned bytes (kept alive by the caller)
    // for one execution: used for text parameters of any length.
    void setData(int index, char *data, short length);
    // The variable's own buffer (restored after setData).
    char *ownBuffer(int index);

private:
    struct Deleter {
        void operator()(XSQLDA *area) const { std::free(area); }
    };
    std::unique_ptr<XSQLDA, Deleter> m_area;
    // 8-byte units keep every buffer aligned for the integers and doubles
    // the client library writes into it.
    std::vector<std::vector<std::int64_t>> m_buffers;
    std::vector<short> m_indicators;
};
