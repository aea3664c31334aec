#pragma once

#include "db/Driver.h"

#include <memory>
#include <vector>

class FirebirdStatementHandle;

// The forward-only result of one execution of a statement. Rows are fetched
// one by one as next() asks.
class FirebirdCursor : public DriverCursor
{
public:
    FirebirdCursor(std::shared_ptr<FirebirdStatementHandle> statement, quint64 ticket);
    ~FirebirdCursor() override;

    const std::vector<TFieldDesc> &fields() const override;
    bool next() override;
    QVariant value(int column) const override;
    void close() override;

private:
    std::shared_ptr<FirebirdStatementHandle> m_statement;
    quint64 m_ticket;
    std::vector<QVariant> m_row;
    bool m_onRow = false;
    bool m_finished = false;
};
