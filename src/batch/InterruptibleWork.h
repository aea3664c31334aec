#pragma once

#include "batch/BatchInterrupt.h"
#include "console/BlockingWork.h"

// The long work of a command (a loop over generators or files), run on the
// command's own thread and ended before its next item once Ctrl+C or SIGTERM
// came; BatchInterrupt stops the statement the server runs meanwhile.
class InterruptibleWork : public BlockingWork
{
public:
    // No interrupt: the work is never stopped.
    explicit InterruptibleWork(const BatchInterrupt *interrupt) : m_interrupt(interrupt) {}

    void run(SqlConnection &, const std::function<void()> &work) override { work(); }
    bool cancelled() const override { return m_interrupt && m_interrupt->interrupted(); }

private:
    const BatchInterrupt *m_interrupt;
};
