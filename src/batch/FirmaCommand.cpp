#include "batch/BatchCommands.h"

// Placeholder until the command is written in this session.
int RunFirmaCommand(const QStringList &, BatchIo &io)
{
    io.err << "noch nicht verfügbar\n";
    return beFailed;
}
