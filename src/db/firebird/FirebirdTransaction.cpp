#include "db/firebird/FirebirdTransaction.h"

#include "db/firebird/FirebirdStatus.h"

namespace {

// The transaction existence block isc_start_multiple takes: one per database.
struct TransactionExistenceBlock {
    isc_db_handle *database;
    long parameterBlockLength;
    const char *parameterBlock;
};

} // namespace

FirebirdTransaction::FirebirdTransaction(const FirebirdApi &api, isc_db_handle *database)
    : m_api(api), m_database(database)
{
}

FirebirdTransaction::~FirebirdTransaction()
{
    rollbackQuietly();
}

void FirebirdTransaction::start(const QByteArray &parameterBlock)
{
    TransactionExistenceBlock block{m_database, long(parameterBlock.size()), parameterBlock.constData()};
    FirebirdStatus status(m_api);
    m_api.startMultiple(status.vector(), &m_handle, 1, &block);
    status.throwIfFailed();
}

void FirebirdTransaction::commit()
{
    if (!m_handle)
        return;
    FirebirdStatus status(m_api);
    m_api.commitTransaction(status.vector(), &m_handle);
    status.throwIfFailed();
}

void FirebirdTransaction::rollback()
{
    if (!m_handle)
        return;
    FirebirdStatus status(m_api);
    m_api.rollbackTransaction(status.vector(), &m_handle);
    status.throwIfFailed();
}

void FirebirdTransaction::rollbackQuietly() noexcept
{
    if (!m_handle)
        return;
    FirebirdStatus status(m_api);
    m_api.rollbackTransaction(status.vector(), &m_handle);
    // A rollback that fails (e.g. the connection broke) leaves nothing the
    // program could still end; the handle is given up either way.
    m_handle = 0;
}
