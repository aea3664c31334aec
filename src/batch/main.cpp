/*
 * Entry point of the batch tool: it creates the application, wraps standard output, error and
 * input in BatchIo, answers help and version requests, then looks up the first argument in a table
 * of command functions and runs it with the remaining arguments. The command's return value
 * becomes the exit status; usage problems go through UsageError, which prints the problem and the
 * usage text to standard error and returns beUsage.
 */
#include "batch/BatchCommands.h"
#include "batch/BatchGuiParts.h"
#include "batch/BatchHelp.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// --help, --version and --man of the tool, and BEFEHL --help; answered from
// the help table (BatchHelp.h). True when `args` asked for one of them.
bool answerHelpRequest(const QStringList &args, BatchIo &io, int &rc)
{
    const QString first = args.value(0);
    QString text;
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        text = BatchOverviewText();
    else if (first == QLatin1String("--version"))
        text = BatchVersionText();
    else if (first == QLatin1String("--man"))
        text = BatchManPage();
    else if (const BatchCommandHelp *command = FindBatchCommandHelp(first);
             command && args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h")))
        text = BatchCommandHelpText(*command);
    else
        return false;
    io.out << text;
    io.out.flush();
    rc = beOk;
    return true;
}

} // namespace

int UsageError(BatchIo &io, const QString &problem, const QString &usage)
{
    // An empty problem prints only the usage text.
    if (!problem.isEmpty())
        io.err << problem << '\n';
    io.err << usage;
    io.err.flush();
    return beUsage;
}

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = CreateBatchApplication(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    BatchIo io{out, err, in};

    // The arguments are read after the application object exists; the first entry, the program, is
    // dropped.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return UsageError(io, QObject::tr("Kein Befehl angegeben."), BatchOverviewText());
    if (int rc = beOk; answerHelpRequest(args, io, rc))
        return rc;

    // Command names are matched exactly, letter case included.
    const std::map<QString, std::function<int(const QStringList &, BatchIo &)>> commands{
        {QStringLiteral("split"), RunSplitCommand},
        {QStringLiteral("transform"), RunTransformCommand},
        {QStringLiteral("firma"), RunFirmaCommand},
        {QStringLiteral("clean"), RunCleanCommand},
        {QStringLiteral("tables"), RunTablesCommand},
        {QStringLiteral("count"), RunCountCommand},
        {QStringLiteral("empty"), RunEmptyCommand},
        {QStringLiteral("export"), RunExportCommand},
        {QStringLiteral("import"), RunImportCommand},
        {QStringLiteral("query"), RunQueryCommand},
        {QStringLiteral("run"), RunRunCommand},
        {QStringLiteral("generators"), RunGeneratorsCommand},
        {QStringLiteral("structure"), RunStructureCommand},
        {QStringLiteral("statistics"), RunStatisticsCommand},
        {QStringLiteral("demo"), RunDemoCommand},
    };
    const QString name = args.takeFirst();
    const auto it = commands.find(name);
    if (it == commands.end())
        return UsageError(io, QObject::tr("Unbekannter Befehl: %1").arg(name), BatchOverviewText());

    // Both streams are flushed after the command so that buffered output is written before main
    // returns.
    const int rc = it->second(args, io);
    out.flush();
    err.flush();
    return rc;
}
