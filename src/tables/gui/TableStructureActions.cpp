/*
 * Runs the structure report and the index statistics from a window. Each runs inside a
 * ConsoleWaitDialog that shows progress and lets the user stop. Each entry point has one overload
 * that makes its own wait dialog and one that takes a given dialog. Failures arrive as exceptions
 * and become messages. A stop reported in the result becomes an information message saying how far
 * the work got.
 */
#include "tables/gui/TableStructureActions.h"

#include "console/ExecutionCancelled.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "db/ConnectionSetup.h"
#include "exchange/CustomDataAccess.h"
#include "tables/IndexStatistics.h"
#include "tables/TableStructure.h"
#include "tables/gui/StructureReportPreview.h"
#include "ui/ShowMsg.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableStructureActions", text);
}

} // namespace

void RunStructureReport(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &marked)
{
    ConsoleWaitDialog wait(parent);
    wait.setObjectName(QStringLiteral("StructureWaitDialog"));
    RunStructureReport(parent, connection, marked, wait);
}

void RunStructureReport(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &marked,
                        ConsoleWaitDialog &wait)
{
    TableStructure::Result result;
    {
        wait.setWindowTitle(tr("Struktur"));
        // The data access lives only inside the try, so it is destroyed before any message or the
        // preview appears.
        try {
            TCustomDataAccess access(&connection);
            result = TableStructure::Load(access, marked, wait);
        } catch (const ExecutionCancelled &) {
            ShowMsg(ExecutionCancelled::messageText(), MsgKind::Information);
            return;
        } catch (const QuendraError &error) {
            ShowMsg(tr("Die Struktur konnte nicht gelesen werden: ") + error.message(), MsgKind::Error);
            return;
        }
    }
    // After a stop no preview is shown, even though the rows read so far are in the result.
    if (result.stopped) {
        ShowMsg(TableStructure::stoppedText(result.done, result.total), MsgKind::Information);
        return;
    }
    StructureReportPreview preview(result.rows, parent);
    preview.exec();
}

void RunIndexStatistics(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &toTreat)
{
    ConsoleWaitDialog wait(parent);
    wait.setObjectName(QStringLiteral("IndexStatisticsWaitDialog"));
    RunIndexStatistics(parent, connection, toTreat, wait);
}

void RunIndexStatistics(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &toTreat,
                        ConsoleWaitDialog &wait)
{
    const int count = int(toTreat.size());
    // Nothing is read or changed unless the user answers Yes to the question, which names the
    // table count.
    if (QMessageBox::question(parent, QString(), IndexStatistics::question(count), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // SQL Server: the question is asked and answered, nothing else happens.
    const DatabaseKind kind = DetectDatabaseKind(connection);
    if (kind == dkMSSQL)
        return;
    // The progress title depends on the database kind.
    wait.setWindowTitle(IndexStatistics::progressMessage(kind));
    IndexStatistics::Result result;
    try {
        TCustomDataAccess access(&connection);
        IndexStatistics statistics(access);
        result = statistics.Run(toTreat, wait);
    } catch (const ExecutionCancelled &) {
        ShowMsg(ExecutionCancelled::messageText(), MsgKind::Information);
        return;
    } catch (const QuendraError &error) {
        // The indexes treated before stay treated; later ones are not.
        ShowMsg(error.message(), MsgKind::Error);
        return;
    }
    // A run that finishes ends without any message.
    if (result.stopped)
        ShowMsg(IndexStatistics::stoppedText(result.done, result.total), MsgKind::Information);
}
