#pragma once

#include <cstdint>

enum TransactionIsolation : std::uint32_t {
    tiDirtyRead = 0,
    tiReadCommitted = 1,
    tiRepeatableRead = 2,
};

// The descriptor of an explicit transaction.
struct TTransactionDesc {
    std::uint32_t TransactionID = 0;
    std::uint32_t GlobalID = 0;
    TransactionIsolation IsolationLevel = tiDirtyRead;
    std::uint32_t CustomIsolation = 0;
};

// All fields zero, then transaction id 1 and isolation read-committed.
void InitTransactionDesc(TTransactionDesc &descriptor);
