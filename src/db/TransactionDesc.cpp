/*
 * Overwrites every field of the caller's descriptor, so no earlier value survives.
 */
#include "db/TransactionDesc.h"

void InitTransactionDesc(TTransactionDesc &descriptor)
{
    descriptor = TTransactionDesc{};
    descriptor.TransactionID = 1;
    descriptor.IsolationLevel = tiReadCommitted;
}
