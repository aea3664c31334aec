/*
 * Supplies the shared direct runner, which calls the work on the caller's thread and ignores the
 * connection.
 */
#include "console/BlockingWork.h"

namespace {

class DirectWork : public BlockingWork
{
public:
    void run(SqlConnection &, const std::function<void()> &work) override { work(); }
};

} // namespace

BlockingWork &BlockingWork::direct()
{
    static DirectWork work; // stateless
    return work;
}
