#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchTables.h"
#include "batch/InterruptibleWork.h"
#include "exchange/CustomDataAccess.h"
#include "tables/ListedTable.h"
#include "tables/TableOverview.h"

#include <QCoreApplication>

// quendra-batch empty [--yes] TABLE... CONNECTION
//
// Deletes every record of the named tables as "Tabellen &Leeren" does, after
// the same question (answered "j" or "ja" on the terminal, or --yes), and
// prints "NAME -> n" for each table that still holds records afterwards;
// then the exit status is 1. No answer at all (standard input at its end)
// deletes nothing and ends with 1 as well. Every name is checked before anything is
// deleted.

namespace {

const QString YesFlag = QStringLiteral("--yes");

QString tr(const char *text)
{
    return QCoreApplication::translate("EmptyCommand", text);
}

// The overview's questions on the terminal.
class TerminalFrontend : public TableOverviewFrontend
{
public:
    TerminalFrontend(BatchIo &io, bool confirmed) : m_io(io), m_confirmed(confirmed) {}

    bool confirm(const QString &question) override
    {
        if (m_confirmed)
            return true;
        m_io.out << question << " (j/n) ";
        m_io.out.flush();
        const QString answer = m_io.in.readLine();
        if (answer.isNull()) {
            // No answer at all: end the question line before going on.
            m_io.out << '\n';
            m_unanswered = true;
            return false;
        }
        const QString word = answer.trimmed().toLower();
        return word == QLatin1String("j") || word == QLatin1String("ja");
    }

    std::optional<QString> chooseFolder(Transfer) override { return std::nullopt; }

    void message(const QString &text, MessageKind kind) override
    {
        // The tables left with records are printed one a line by the command.
        if (kind == MessageKind::Warning)
            return;
        m_io.out.flush();
        PrintError(m_io, text);
    }

    // Whether standard input ended before the question was answered.
    bool unanswered() const { return m_unanswered; }

private:
    BatchIo &m_io;
    bool m_confirmed;
    bool m_unanswered = false;
};

} // namespace

int RunEmptyCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = tr("Aufruf: quendra-batch empty [--yes] TABELLE... VERBINDUNG\n"
                             "  Leert die Tabellen und gibt je Tabelle, die danach noch Datensätze hat,\n"
                             "  \"NAME -> ANZAHL\" aus.\n"
                             "  --yes   ohne Rückfrage leeren\n");
    const auto check = [](const BatchArguments &arguments) {
        return BatchTables::missingTableProblem(arguments.positional);
    };
    return RunOnConnection(
        args, io, usage, {YesFlag}, {}, check, [&io](SqlConnection &connection, const BatchArguments &arguments) {
            TCustomDataAccess access(&connection);
            TerminalFrontend frontend(io, arguments.has(YesFlag));
            TableOverview overview(connection, access, frontend);
            overview.setTables(LoadListedTables(connection, false));
            for (const QString &name : arguments.positional) {
                if (!overview.markByName(name)) {
                    PrintError(io, BatchTables::unknownTableText(name));
                    return int(beFailed);
                }
            }
            InterruptibleWork work(io.interrupt);
            const TableOverview::EmptyOutcome outcome = overview.EmptyTables(work);
            if (!outcome.confirmed) {
                io.out << tr("Abgebrochen.") << '\n';
                if (!frontend.unanswered())
                    return int(beOk);
                // A script that forgot --yes must not take this for success.
                io.out.flush();
                PrintError(io, tr("Die Frage blieb ohne Antwort (Standardeingabe leer); es wurde nichts geleert."));
                return int(beFailed);
            }
            for (const QString &line : outcome.remaining)
                io.out << line << '\n';
            io.out.flush();
            // The warning that carried them is not printed: the system tables
            // passed over and where a stop left a table go to standard error.
            if (!outcome.remaining.isEmpty()) {
                for (const QString &note : outcome.notes)
                    PrintError(io, note);
            }
            return int(outcome.remaining.isEmpty() && !outcome.stopped ? beOk : beFailed);
        });
}
