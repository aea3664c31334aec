/*
 * Runs a data command on one connection or, with --all, on every profile chosen from a profile
 * file, each database on a worker thread of its own. RunOnDatabases parses and checks the
 * arguments, makes the log folder, builds one DatabaseJob per chosen profile and gives each a
 * distinct prefix and file name. MultiDatabaseRun's workers then take the jobs by a shared atomic
 * index. Each job gets its own BatchIo, whose lines pass through PrefixedLines under one shared
 * mutex. runOne and finish fill in the job's state, problem and seconds, and after all workers
 * join, one summary line per job is printed in profile order.
 */
#include "batch/MultiDatabaseRun.h"

#include "batch/BatchConnection.h"
#include "batch/BatchInterrupt.h"
#include "batch/BatchProfile.h"
#include "batch/PrefixedLines.h"
#include "console/ExecutionCancelled.h"
#include "db/ConnectTimeout.h"
#include "db/ConnectionWatchdog.h"
#include "db/SqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString AllFlag = QStringLiteral("--all");
const QString ParallelOption = QStringLiteral("--parallel");
const QString LogDirOption = QStringLiteral("--log-dir");
const QString PasswordStdinFlag = QStringLiteral("--password-stdin");
constexpr int DefaultParallel = 4;
// More workers than this only queue at the servers and the disk.
constexpr int MostParallel = 64;

QString tr(const char *text)
{
    return QCoreApplication::translate("MultiDatabaseRun", text);
}

// A message as one summary line: the window's line breaks become blanks.
QString oneLine(const QString &message)
{
    // A CRLF is replaced first so that it becomes one blank, not two; simplified() then folds any
    // leftover CR and runs of blanks and trims the ends, so "Fehler\r\nZeile 2\n" gives "Fehler
    // Zeile 2".
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    return text.simplified();
}

// One database of the run and what became of it.
struct DatabaseJob {
    // NotStarted stays on jobs the workers skipped after an interrupt; Unreachable means the
    // connect failed without one; Stopped means the interrupt came during the connect or by the
    // end of the body.
    enum class State { NotStarted, Ok, Failed, Unreachable, Stopped };

    ProfileChoiceList::Row row;
    QString label;                 // the prefix of its lines
    QString fileName;              // of its output folder and its log
    State state = State::NotStarted;
    BatchOutcome outcome;
    QString problem;               // of an unreachable database, or a failure the body did not name
    double seconds = 0;
};

// The profile names as prefixes: the name, or the key where two chosen
// profiles share a name (one per kind).
void labelJobs(std::vector<DatabaseJob> &jobs)
{
    for (DatabaseJob &job : jobs) {
        // The count includes the job itself, so it is at least 1; more than 1 means another chosen
        // profile has the same name, compared case-insensitively, and then every one of them is
        // labelled by its key.
        const auto sameName = std::count_if(jobs.begin(), jobs.end(), [&job](const DatabaseJob &other) {
            return other.row.name.compare(job.row.name, Qt::CaseInsensitive) == 0;
        });
        job.label = sameName > 1 ? ProfileChoiceList::keyOf(job.row) : job.row.name;
    }
    // Names that only the file system would take for the same.
    QStringList taken;
    // Distinct labels can still map to one file name: with labels "A:B" and "A_B", both give "A_B"
    // from ProfileFileName, so the second becomes "A_B_2" and a third would become "A_B_3"; names
    // are compared case-insensitively.
    for (DatabaseJob &job : jobs) {
        const QString base = ProfileFileName(job.label);
        job.fileName = base;
        for (int n = 2; taken.contains(job.fileName, Qt::CaseInsensitive); ++n)
            job.fileName = QStringLiteral("%1_%2").arg(base).arg(n);
        taken.append(job.fileName);
    }
}

// The arguments of one database: its output folders and files below or
// beside the ones given, in a folder named after its profile (made here,
// when the folder above exists).
BatchArguments argumentsFor(const DatabaseJob &job, const BatchArguments &arguments, const DatabaseRunTraits &traits)
{
    // A copy is made and only the values of the folder and file options are rewritten; every other
    // argument reaches the body unchanged.
    BatchArguments own = arguments;
    for (const QString &option : traits.folderOptions) {
        if (!own.hasValue(option))
            continue;
        const QDir base(own.value(option));
        // mkdir makes only the last level, so the profile folder appears only when the given
        // folder exists; its result is not checked, and an existing folder is fine. With --dir out
        // and fileName Kunde, the value becomes out/Kunde.
        base.mkdir(job.fileName);
        own.values[option] = base.filePath(job.fileName);
    }
    for (const QString &option : traits.fileOptions) {
        if (!own.hasValue(option))
            continue;
        const QFileInfo file(own.value(option));
        const QDir base(file.path());
        base.mkdir(job.fileName);
        // With --csv out/result.csv and fileName Kunde, the value becomes out/Kunde/result.csv.
        own.values[option] = QDir(base.filePath(job.fileName)).filePath(file.fileName());
    }
    return own;
}

QString summaryLine(const DatabaseJob &job, const DatabaseRunTraits &words)
{
    // The German locale writes a decimal comma, so 3.24 seconds show as "3,2 s"; words.one is used
    // only when exactly one item was done.
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString done = QStringLiteral("%1 %2, %3 s")
                             .arg(job.outcome.done)
                             .arg(job.outcome.done == 1 ? words.one : words.many,
                                  german.toString(job.seconds, 'f', 1));
    QString state;
    switch (job.state) {
    case DatabaseJob::State::Ok:
        state = tr("ok (%1)").arg(done);
        break;
    case DatabaseJob::State::Failed:
        // A failure the body stored through io.outcome comes first; job.problem covers a thrown
        // error or, failing that, the job's first error line taken in finish.
        if (!job.outcome.failure.isEmpty())
            state = oneLine(job.outcome.failure);
        else
            state = job.problem.isEmpty() ? tr("Fehler") : tr("Fehler: %1").arg(oneLine(job.problem));
        break;
    case DatabaseJob::State::Unreachable:
        state = tr("nicht erreichbar (%1)").arg(job.problem);
        break;
    case DatabaseJob::State::Stopped:
        state = tr("abgebrochen (%1)").arg(done);
        break;
    case DatabaseJob::State::NotStarted:
        state = tr("nicht gestartet");
        break;
    }
    return job.label + QStringLiteral(": ") + state;
}

// Holds references to the caller's io, arguments, options, traits, body and interrupt, so these
// must outlive run; m_printing is the one mutex shared by the prefixed streams of every job.
class MultiDatabaseRun
{
public:
    MultiDatabaseRun(BatchIo &io, const BatchArguments &arguments, const BatchConnectionOptions &options,
                     const DatabaseRunTraits &traits, const DatabaseBody &body, BatchInterrupt &interrupt)
        : m_io(io), m_arguments(arguments), m_options(options), m_traits(traits), m_body(body), m_interrupt(interrupt)
    {
    }

    void run(std::vector<DatabaseJob> &jobs, int parallel)
    {
        std::atomic<std::size_t> next = 0;
        const auto work = [&] {
            // Each next++ hands out a distinct index, so each job is taken by one worker only.
            // After an interrupt, continue still draws indices without running them, so the loop
            // ends and the remaining jobs stay NotStarted.
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                // After Ctrl+C no database is started any more.
                if (m_interrupt.interrupted())
                    continue;
                runOne(jobs[i]);
            }
        };
        std::vector<std::thread> workers;
        // There are never more threads than jobs: with 3 profiles and --parallel 8 only 3 are
        // started, and with no jobs none are.
        const std::size_t count = std::min<std::size_t>(std::size_t(parallel), jobs.size());
        for (std::size_t i = 0; i < count; ++i)
            workers.emplace_back(work);
        // Every worker is joined before run returns, because the workers use jobs, m_printing and
        // the lambda's captures on this stack.
        for (std::thread &worker : workers)
            worker.join();
    }

private:
    void runOne(DatabaseJob &job)
    {
        const auto started = std::chrono::steady_clock::now();
        QFile logFile;
        QTextStream log;
        // A log file that cannot be opened fails the job before any connect. The message goes
        // straight to the shared err under the lock, with the label in front. finish is skipped,
        // so seconds stay 0.
        if (m_arguments.hasValue(LogDirOption)) {
            logFile.setFileName(QDir(m_arguments.value(LogDirOption)).filePath(job.fileName + QStringLiteral(".log")));
            if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                job.state = DatabaseJob::State::Failed;
                job.problem = tr("Die Protokolldatei %1 konnte nicht geschrieben werden.").arg(logFile.fileName());
                std::lock_guard lock(m_printing);
                m_io.err << job.label << QStringLiteral(": ") << job.problem << '\n';
                m_io.err.flush();
                return;
            }
            log.setDevice(&logFile);
        }
        QTextStream *logStream = logFile.isOpen() ? &log : nullptr;
        PrefixedLines outLines(job.label, m_io.out, m_printing, logStream);
        PrefixedLines errLines(job.label, m_io.err, m_printing, logStream);
        // The body reads its input from an empty string, so no worker ever reads the shared input.
        QString noInput;
        QTextStream out(&outLines);
        QTextStream err(&errLines);
        QTextStream in(&noInput);
        BatchIo io{out, err, in};
        io.interrupt = &m_interrupt;
        // The body reports its count and failure through io.outcome into the job, which
        // summaryLine reads later.
        io.outcome = &job.outcome;
        BatchConnectionOptions options = m_options;
        // The key picks exactly this profile, where options.profileName held the --name pattern
        // used to choose the profiles.
        options.profileName = ProfileChoiceList::keyOf(job.row);

        const BatchArguments arguments = argumentsFor(job, m_arguments, m_traits);
        int rc = beFailed;
        SqlConnection connection;
        try {
            // The callback lets a connect attempt that is still waiting end once Ctrl+C or SIGTERM
            // came.
            OpenBatchConnection(connection, options, [this] { return m_interrupt.interrupted(); });
        } catch (const QuendraError &error) {
            job.state = m_interrupt.interrupted() ? DatabaseJob::State::Stopped : DatabaseJob::State::Unreachable;
            const int timeout = connection.settings().connectTimeoutSeconds;
            // When the time since started has passed the connect timeout, the summary shows
            // "Zeitüberschreitung nach N s" instead of the driver's message.
            job.problem = ConnectTimeout::RanOut(started, timeout)
                ? tr("Zeitüberschreitung nach %1 s").arg(timeout)
                : oneLine(error.message());
            // The full message goes through the job's err, so it carries the prefix and lands in
            // the log too.
            PrintError(io, error.message());
            finish(job, started, out, err, outLines, errLines, logStream);
            return;
        }
        // The interrupt is registered for this connection so that Ctrl+C can stop its running
        // statement. It is unregistered before close, so the interrupt never touches a connection
        // that is closing or gone.
        m_interrupt.watchToo(&connection);
        try {
            // A server that dies or freezes under the work has its connection cut.
            const ConnectionWatchdog watchdog(connection, connection.settings().connectTimeoutSeconds);
            rc = m_body(connection, arguments, io);
        } catch (const QuendraError &error) {
            rc = beFailed;
            job.problem = oneLine(error.message());
            PrintError(io, error.message());
        } catch (const std::exception &error) {
            rc = beFailed;
            job.problem = oneLine(QString::fromLocal8Bit(error.what()));
            PrintError(io, QString::fromLocal8Bit(error.what()));
        }
        m_interrupt.unwatch(&connection);
        try {
            connection.close();
        } catch (const QuendraError &) {
            // The work is done; a connection that will not close cleanly changes nothing of it.
        }
        // An interrupt seen by the end wins over the body's result, so a job that finished just as
        // Ctrl+C came counts as Stopped.
        if (m_interrupt.interrupted())
            job.state = DatabaseJob::State::Stopped;
        else
            job.state = rc == beOk ? DatabaseJob::State::Ok : DatabaseJob::State::Failed;
        finish(job, started, out, err, outLines, errLines, logStream);
    }

    void finish(DatabaseJob &job, std::chrono::steady_clock::time_point started, QTextStream &out,
                QTextStream &err, PrefixedLines &outLines, PrefixedLines &errLines, QTextStream *log)
    {
        // The QTextStreams are flushed first so that their buffered text reaches PrefixedLines.
        // Then finish passes on a last line without a break, and the first error line is read only
        // after both.
        out.flush();
        err.flush();
        outLines.finish();
        errLines.finish();
        job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A problem already set by a caught error is kept; otherwise the job's first error line,
        // without the prefix, stands in for it.
        if (job.problem.isEmpty())
            job.problem = errLines.firstLine();
        if (log) {
            *log << summaryLine(job, m_traits) << '\n';
            log->flush();
        }
    }

    BatchIo &m_io;
    const BatchArguments &m_arguments;
    const BatchConnectionOptions &m_options;
    const DatabaseRunTraits &m_traits;
    const DatabaseBody &m_body;
    BatchInterrupt &m_interrupt;
    // Guards every write to the shared out and err, so lines of different databases never run into
    // each other.
    std::mutex m_printing;
};

// An invalid count is still returned, but with problem set; RunOnDatabases then stops with a usage
// error and never uses it. Both "abc" (toInt fails and gives 0) and "65" set problem.
int parallelCount(const BatchArguments &arguments, QString &problem)
{
    if (!arguments.hasValue(ParallelOption))
        return DefaultParallel;
    bool ok = false;
    const int count = arguments.value(ParallelOption).toInt(&ok);
    if (!ok || count < 1 || count > MostParallel)
        problem = tr("Ungültige Anzahl für --parallel: %1 (ganze Zahl von 1 bis %2)")
                      .arg(arguments.value(ParallelOption))
                      .arg(MostParallel);
    return count;
}

} // namespace

QString ProfileFileName(const QString &profileName)
{
    // Each control character below 0x20 and each reserved character becomes "_", then ".." is
    // replaced and a leading "." too. So "Kunde:Nord" gives "Kunde_Nord", "a...b" gives "a_.b",
    // ".ini" gives "_ini", and an empty name gives "_".
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString name;
    for (const QChar c : profileName)
        name += (c.unicode() < 0x20 || reserved.contains(c)) ? QChar(u'_') : c;
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (name.startsWith(u'.'))
        name[0] = u'_';
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString MultiDatabaseUsageText()
{
    return tr("Viele Datenbanken auf einmal:\n"
              "  --all --profile INIDATEI [--name MUSTER] [--parallel N]\n"
              "        jedes Profil der Datei (mit --name nur die, deren Name auf MUSTER mit * und ? passt),\n"
              "        N Datenbanken gleichzeitig (vorgegeben 4); Zeilen mit dem Profilnamen davor,\n"
              "        am Ende eine Zeile je Profil\n"
              "  --log-dir VERZEICHNIS\n"
              "        zu --all: je Profil eine Protokolldatei VERZEICHNIS/PROFIL.log\n");
}

int RunOnDatabases(const QStringList &args, BatchIo &io, const QString &usage, const QStringList &flagNames,
                   const QStringList &valueOptionNames,
                   const std::function<QString(const BatchArguments &)> &checkArguments,
                   const DatabaseRunTraits &traits, const DatabaseBody &body)
{
    const QString fullUsage = usage + MultiDatabaseUsageText() + ConnectionUsageText();
    BatchArguments arguments;
    QString problem = ParseBatchArguments(args, flagNames + QStringList{AllFlag, PasswordStdinFlag},
                                          valueOptionNames + ConnectionOptionNames() + QStringList{ParallelOption, LogDirOption},
                                          arguments);
    // Without --all, the options that only --all accepts are refused with their own message, and
    // the original args are parsed again by RunOnConnection.
    if (problem.isEmpty() && !arguments.has(AllFlag)) {
        if (arguments.hasValue(ParallelOption))
            return UsageError(io, tr("--parallel gilt nur mit --all."), fullUsage);
        if (arguments.hasValue(LogDirOption))
            return UsageError(io, tr("--log-dir gilt nur mit --all."), fullUsage);
        return RunOnConnection(args, io, usage + MultiDatabaseUsageText(), flagNames, valueOptionNames,
                               checkArguments, [&io, &body](SqlConnection &connection, const BatchArguments &parsed) {
                                   return body(connection, parsed, io);
                               });
    }
    BatchConnectionOptions options;
    // Each check runs only while no problem has been found, so the first problem is the one
    // reported.
    if (problem.isEmpty())
        problem = ConnectionOptionsFrom(arguments, options);
    if (problem.isEmpty() && options.profileFile.isEmpty())
        problem = tr("--all gilt nur mit --profile.");
    int parallel = DefaultParallel;
    if (problem.isEmpty())
        parallel = parallelCount(arguments, problem);
    if (problem.isEmpty() && arguments.hasValue(LogDirOption) && arguments.value(LogDirOption).isEmpty())
        problem = tr("Der Name des Protokollverzeichnisses ist leer.");
    if (problem.isEmpty() && checkArguments)
        problem = checkArguments(arguments);
    if (!problem.isEmpty())
        return UsageError(io, problem, fullUsage);
    // mkpath makes every missing level and succeeds on an existing folder.
    if (arguments.hasValue(LogDirOption) && !QDir().mkpath(arguments.value(LogDirOption))) {
        PrintError(io, tr("Das Protokollverzeichnis %1 konnte nicht angelegt werden.").arg(arguments.value(LogDirOption)));
        return beFailed;
    }

    BatchInterrupt interrupt;
    std::vector<DatabaseJob> jobs;
    try {
        for (const ProfileChoiceList::Row &row :
             ChooseBatchProfiles(options.profileFile, options.profileName, [&interrupt] { return interrupt.interrupted(); }))
            jobs.push_back(DatabaseJob{row, {}, {}, DatabaseJob::State::NotStarted, {}, {}, 0});
    } catch (const BatchUsageError &error) {
        return UsageError(io, error.message(), fullUsage);
    } catch (const QuendraError &error) {
        // An error while choosing the profiles that comes after Ctrl+C is reported as a cancel,
        // with the interrupt's exit status.
        if (interrupt.interrupted()) {
            PrintError(io, ExecutionCancelled::messageText());
            return interrupt.exitStatus();
        }
        PrintError(io, error.message());
        return beFailed;
    }
    // Labels and file names must be set before the run, since runOne uses both for prefixes,
    // folders and log names.
    labelJobs(jobs);
    MultiDatabaseRun(io, arguments, options, traits, body, interrupt).run(jobs, parallel);

    bool allOk = true;
    // Summaries follow the profile order, not the order of completion. Any job that is not Ok,
    // including NotStarted and Stopped ones, makes the status 1, and an empty profile list prints
    // no summary and returns beOk.
    for (const DatabaseJob &job : jobs) {
        io.out << summaryLine(job, traits) << '\n';
        allOk = allOk && job.state == DatabaseJob::State::Ok;
    }
    io.out.flush();
    // The summary is printed before the interrupt is checked, so it still appears after Ctrl+C.
    if (interrupt.interrupted()) {
        PrintError(io, ExecutionCancelled::messageText());
        return interrupt.exitStatus();
    }
    if (io.out.status() != QTextStream::Ok) {
        PrintError(io, QCoreApplication::translate("BatchConnection", "Die Ausgabe konnte nicht geschrieben werden."));
        return beFailed;
    }
    return allOk ? beOk : beFailed;
}
