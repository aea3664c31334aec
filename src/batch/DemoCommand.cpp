#include "batch/BatchArguments.h"
#include "batch/BatchCommands.h"
#include "batch/DemoDatabase.h"
#include "common/Error.h"

// quendra-batch demo FOLDER
//
// Creates the demo database and its profile file in FOLDER (see
// DemoDatabase), so that an installed program has its demo too; prints one
// line per file.

int RunDemoCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = QStringLiteral("Aufruf: quendra-batch demo ORDNER\n"
                                         "  Legt die Demo-Datenbank und ihr Profil in ORDNER an.\n");
    BatchArguments arguments;
    QString problem = ParseBatchArguments(args, {}, {}, arguments);
    if (problem.isEmpty() && arguments.positional.isEmpty())
        problem = QStringLiteral("Kein Ordner angegeben.");
    if (problem.isEmpty() && arguments.positional.size() > 1)
        problem = QStringLiteral("Nur einen Ordner angeben, nicht %1 und %2.")
                      .arg(arguments.positional.at(0), arguments.positional.at(1));
    if (problem.isEmpty() && arguments.positional.first().isEmpty())
        problem = QStringLiteral("Der Ordnername ist leer.");
    if (!problem.isEmpty())
        return UsageError(io, problem, usage);

    try {
        for (const QString &line : DemoDatabase(arguments.positional.first()).createMissing())
            io.out << line << '\n';
    } catch (const QuendraError &error) {
        io.out.flush();
        io.err << error.message() << '\n';
        io.err.flush();
        return beFailed;
    }
    io.out.flush();
    return beOk;
}
