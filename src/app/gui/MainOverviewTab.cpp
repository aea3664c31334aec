/*
 * Builds the table overview tab and acts as the TableOverviewFrontend of the TableOverview it
 * creates in bind. Each button action checks m_busy and the bound overview, hands the flag to a
 * BusyScope, titles the shared wait window and passes it to the overview. The overview then calls
 * back through confirm, chooseFolder, message, showImportLog and the row and display methods.
 * onUiThread moves questions raised on another thread to the widget's thread with a blocking
 * queued call, so the caller waits for the answer. bind must run first: every action except
 * PrintList returns early without an overview.
 */
#include "app/gui/MainOverviewTab.h"

#include "app/gui/ImportLogPrinter.h"
#include "app/gui/BusyScope.h"
#include "app/gui/TabButton.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "tables/TableOverview.h"
#include "tables/gui/TableStructureActions.h"
#include "ui/DataGrid.h"
#include "ui/ShowMsg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QPalette>
#include <QThread>
#include <QVBoxLayout>

MainOverviewTab::MainOverviewTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsTabRecords"));
    // The window keeps its remembered size even where the button bar is wider.
    setMinimumSize(320, 200);

    // The ampersands in the captions mark the accelerators. acceleratorButtons lists these eight
    // buttons in the order the button bar shows them.
    sbTURead = MakeTabButton(this, "sbTURead", tr("&Count Lesen"), tr("Liest zu allen Tabellen die Anzahl der Records"));
    sbTUMarkInvert = MakeTabButton(this, "sbTUMarkInvert", tr("&Mark. invertieren"), tr("Invertiert die Markierung"));
    sbTUPrint = MakeTabButton(this, "sbTUPrint", tr("Dr&ucken"), tr("Druckt alle Tabellen und deren Recordanzahl aus"));
    sbTUExport = MakeTabButton(this, "sbTUExport", tr("&Export Tabelle "),
                               tr("Exportiert die ausgewählte Tabelle als CSV Datei"));
    sbTUImport = MakeTabButton(this, "sbTUImport", tr("&Import Tabelle"),
                               tr("Exportiert eine CSV Datei in die ausgewählte Tabelle "));
    sbTUEmpty = MakeTabButton(this, "sbTUEmpty", tr("Tabellen &Leeren"), tr("Leert die markierten Tabellen"));
    sbTUStructur = MakeTabButton(this, "sbTUStructur", tr("&Struktur"));
    sbTUIndex = MakeTabButton(this, "sbTUIndex", tr("ID&X Statistics"));

    cbSystabs = new QCheckBox(tr("System Tabellen"), this);
    cbSystabs->setObjectName(QStringLiteral("cbSystabs"));
    // The caption stands left of the box.
    cbSystabs->setLayoutDirection(Qt::RightToLeft);

    auto *buttonBar = new QHBoxLayout;
    // Eight captions and the check box must fit the window's default width:
    // the buttons take their caption's width and a small margin, not the
    // style's minimum button width.
    buttonBar->setSpacing(2);
    // All eight buttons get the same fixed height of 29 pixels and 2px by 3px padding, and enter
    // the bar in acceleratorButtons' order.
    for (QPushButton *button : acceleratorButtons()) {
        button->setFixedHeight(29);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 3px; }"));
        buttonBar->addWidget(button);
    }
    // The stretch pushes the check box to the right end of the bar.
    buttonBar->addStretch();
    buttonBar->addWidget(cbSystabs);

    cxGTables = new DataGrid(this);
    cxGTables->setObjectName(QStringLiteral("cxGTables"));

    // Serves only as the import log.
    liExportErrors = new QListWidget(this);
    liExportErrors->setObjectName(QStringLiteral("liExportErrors"));
    // The log starts hidden. ImportTables clears it and showImportLog fills it.
    liExportErrors->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttonBar);
    // Stretch factor 1 gives the grid all spare height above the log list.
    layout->addWidget(cxGTables, 1);
    layout->addWidget(liExportErrors);

    // One wait window, parented to the tab, serves count, empty, export, import, the structure
    // report and the index statistics.
    m_wait = new ConsoleWaitDialog(this);
    m_wait->setObjectName(QStringLiteral("OverviewWaitDialog"));
}

MainOverviewTab::~MainOverviewTab() = default;

void MainOverviewTab::bind(SqlConnection &connection, TCustomDataAccess &access, std::function<void()> actionEnded)
{
    // Only a pointer is kept. The connection stays owned by the caller and must outlive the
    // actions, because StructureReport and IndexStatistics dereference it.
    m_connection = &connection;
    // The overview gets this tab as its frontend, so every question and message it raises comes
    // back through the overrides below. A second bind replaces and drops the earlier overview.
    m_overview = std::make_unique<TableOverview>(connection, access, *this);
    m_actionEnded = std::move(actionEnded);
    // The grid shows the overview's own model, so the overview is created first; setUpGrid then
    // configures the columns once the model is set.
    cxGTables->setModel(&m_overview->model());
    setUpGrid();
}

void MainOverviewTab::setUpGrid()
{
    // The mark column is a fixed 44-pixel check box that stores 1 when marked and 0 when not.
    GridColumn check;
    check.caption = QString();
    check.width = 44;
    check.minWidth = 44;
    check.maxWidth = 44;
    check.fixedWidth = true;
    check.checkBox = true;
    check.checkedValue = 1;
    check.uncheckedValue = 0;
    check.alignment = Qt::AlignRight | Qt::AlignVCenter;
    cxGTables->setColumn(ColChecked, check);

    GridColumn name;
    name.caption = tr("Tabellenname");
    name.width = 512;
    name.readOnly = true;
    // The footer under the names counts the rows, and the footer under the counts sums them.
    name.footerSummary = SummaryKind::Count;
    name.footerFormat = QStringLiteral("Anzahl: 0");
    cxGTables->setColumn(ColTableName, name);

    GridColumn count;
    count.caption = tr("Anzahl Records");
    count.width = 304;
    count.readOnly = true;
    count.focusable = false;
    count.alignment = Qt::AlignRight | Qt::AlignVCenter;
    count.footerSummary = SummaryKind::Sum;
    count.footerFormat = QStringLiteral("Sum Records: 0.,");
    cxGTables->setColumn(ColRecordCount, count);

    cxGTables->setGroupingEnabled(false);
    cxGTables->setGroupBoxVisible(false);
    cxGTables->setInsertDeleteEnabled(false);
    cxGTables->setIncrementalSearch(true);
    // Columns are filtered through their header drop-downs, as in the console.
    cxGTables->setColumnFilterEnabled(true);
    cxGTables->setIncrementalSearchColumn(ColTableName);
    cxGTables->setAutoWidth(true);
    cxGTables->setFooterVisible(true);
    // The list starts sorted ascending by name, the same column the incremental search types into.
    cxGTables->sortByColumn(ColTableName, Qt::AscendingOrder);
    QTableView *view = cxGTables->tableView();
    view->horizontalHeader()->setSectionsMovable(false);
    view->setAlternatingRowColors(true);
    view->setGridStyle(Qt::SolidLine);
    view->setStyleSheet(QStringLiteral("QTableView { gridline-color: silver; }"));
    QPalette palette = view->palette();
    // Alternate rows take the palette's tooltip background colour instead of the style's default.
    palette.setColor(QPalette::AlternateBase, palette.color(QPalette::ToolTipBase));
    view->setPalette(palette);
}

QList<QPushButton *> MainOverviewTab::acceleratorButtons() const
{
    return {sbTURead, sbTUMarkInvert, sbTUPrint, sbTUExport, sbTUImport, sbTUEmpty, sbTUStructur, sbTUIndex};
}

void MainOverviewTab::setTables(const QList<ListedTable> &tables)
{
    // Before bind there is no overview, and the call does nothing.
    if (!m_overview)
        return;
    m_overview->setTables(tables);
    // Model row 0 exists only when the list is non-empty; it is the first entry as passed, focused
    // in the name column.
    if (!tables.isEmpty())
        cxGTables->setCurrentModelRow(0, ColTableName);
}

void MainOverviewTab::clearTableList()
{
    // The import log stays until the next import.
    if (m_overview)
        m_overview->clear();
}

QStringList MainOverviewTab::tableNames() const
{
    // An unbound tab reports no names here and no tables below.
    return m_overview ? ListedTableNames(m_overview->tables()) : QStringList();
}

bool MainOverviewTab::hasTables() const
{
    return m_overview && m_overview->hasTables();
}

bool MainOverviewTab::systemTables() const
{
    return cbSystabs->isChecked();
}

QString MainOverviewTab::printTitle()
{
    return tr("Tabellen");
}

void MainOverviewTab::CountRecords()
{
    // Each action returns at once while another action runs or before bind, so a second click
    // during a long action is ignored.
    if (m_busy || !m_overview)
        return;
    // The flag checked above is handed to BusyScope for the length of the action.
    BusyScope busy(m_busy);
    m_wait->setWindowTitle(TableOverview::countProgressText());
    m_overview->CountRecords(*m_wait);
}

void MainOverviewTab::InvertMarks()
{
    if (m_busy || !m_overview)
        return;
    // Inverting the marks runs without the busy scope and without the wait window.
    m_overview->InvertMarks();
}

void MainOverviewTab::PrintList()
{
    // Printing needs only the grid, so it works even before bind.
    if (m_busy)
        return;
    cxGTables->printPreview(printTitle());
}

void MainOverviewTab::EmptyTables()
{
    if (m_busy || !m_overview)
        return;
    BusyScope busy(m_busy);
    m_wait->setWindowTitle(tr("Tabellen Leeren"));
    m_overview->EmptyTables(*m_wait);
}

void MainOverviewTab::ExportTables()
{
    if (m_busy || !m_overview)
        return;
    BusyScope busy(m_busy);
    m_wait->setWindowTitle(TableOverview::exportProgressText());
    m_overview->ExportTables(*m_wait);
}

void MainOverviewTab::ImportTables()
{
    if (m_busy || !m_overview)
        return;
    BusyScope busy(m_busy);
    m_wait->setWindowTitle(TableOverview::importProgressText());
    // The previous import's log is cleared first, so the list holds only what this import reports
    // through showImportLog.
    liExportErrors->clear();
    m_overview->ImportTables(*m_wait);
}

void MainOverviewTab::StructureReport()
{
    if (m_busy || !m_overview)
        return;
    BusyScope busy(m_busy);
    // The list is frozen and restored around the report as around the other actions.
    m_overview->BeginTableAction();
    const QList<ListedTable> marked = m_overview->markedTables();
    try {
        RunStructureReport(this, *m_connection, marked, *m_wait);
    } catch (...) {
        m_overview->EndTableAction();
        throw;
    }
    m_overview->EndTableAction();
}

void MainOverviewTab::IndexStatistics()
{
    if (m_busy || !m_overview)
        return;
    BusyScope busy(m_busy);
    // BeginTableAction returns the number of marked tables. With 3 marked, those 3 are treated;
    // with 0 marked, every listed table is.
    const int marked = m_overview->BeginTableAction();
    const QList<ListedTable> toTreat = marked > 0 ? m_overview->markedTables() : m_overview->tables();
    try {
        RunIndexStatistics(this, *m_connection, toTreat, *m_wait);
    } catch (...) {
        m_overview->EndTableAction();
        throw;
    }
    m_overview->EndTableAction();
}

template <class Result>
Result MainOverviewTab::onUiThread(const std::function<Result()> &ask)
{
    // On the widget's own thread the function runs directly, because a blocking queued call to the
    // current thread would never return.
    if (QThread::currentThread() == thread())
        return ask();
    // The window's event loop runs meanwhile (the wait window is modal).
    Result result{};
    QMetaObject::invokeMethod(this, [&] { result = ask(); }, Qt::BlockingQueuedConnection);
    return result;
}

bool MainOverviewTab::confirm(const QString &question)
{
    // Ordinary questions default to Yes. confirmDestructive below defaults to No, so pressing
    // Enter alone does not confirm emptying tables.
    return ask(question, false);
}

bool MainOverviewTab::confirmDestructive(const QString &question)
{
    return ask(question, true);
}

bool MainOverviewTab::ask(const QString &question, bool noByDefault)
{
    return onUiThread<bool>([this, &question, noByDefault] {
        return QMessageBox::question(this, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                     noByDefault ? QMessageBox::No : QMessageBox::Yes)
            == QMessageBox::Yes;
    });
}

std::optional<QString> MainOverviewTab::chooseFolder(Transfer transfer)
{
    // A cancelled dialog, or one that returns no selected file, yields nullopt.
    return onUiThread<std::optional<QString>>([this, transfer]() -> std::optional<QString> {
        QFileDialog dialog(this, transfer == Transfer::Export ? TableOverview::exportFolderTitle()
                                                              : TableOverview::importFolderTitle());
        dialog.setObjectName(QStringLiteral("TableFolderDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // The named file need not exist: the user moves to the folder and
        // confirms the text as it stands.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setNameFilters({tr("CSV Dateien (*.CSV)"), tr("Alle Dateinen (*.*)")});
        dialog.selectFile(TableOverview::folderFileNameText());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The folder is the absolute directory of the chosen file: /data/export/tables.csv gives
        // /data/export. absolutePath adds a trailing slash only for the root, so the check below
        // appends one where it is missing: /data/export becomes /data/export/, while / stays /.
        QString folder = QFileInfo(dialog.selectedFiles().constFirst()).absolutePath();
        if (!folder.endsWith(u'/'))
            folder += u'/';
        return folder;
    });
}

void MainOverviewTab::message(const QString &text, MessageKind kind)
{
    // onUiThread needs a result type, so the lambda returns a dummy true. Error and Warning map to
    // their MsgKind; any other kind is shown as Information.
    onUiThread<bool>([&text, kind] {
        ShowMsg(text, kind == MessageKind::Error     ? MsgKind::Error
                      : kind == MessageKind::Warning ? MsgKind::Warning
                                                     : MsgKind::Information);
        return true;
    });
}

void MainOverviewTab::showImportLog(const QStringList &lines)
{
    // The hidden list and a print preview of the log receive the same lines.
    onUiThread<bool>([this, &lines] {
        liExportErrors->clear();
        liExportErrors->addItems(lines);
        ImportLogPrinter::showPreview(lines, this);
        return true;
    });
}

int MainOverviewTab::currentRow() const
{
    // Rows here are model rows (currentModelRow and setCurrentModelRow), as the overview's model
    // numbers them.
    return cxGTables->currentModelRow();
}

void MainOverviewTab::setCurrentRow(int row)
{
    cxGTables->setCurrentModelRow(row, ColTableName);
}

void MainOverviewTab::storePendingEdit()
{
    // postRow commits a row edit still pending in the grid.
    cxGTables->postRow();
}

void MainOverviewTab::freezeDisplay(bool frozen)
{
    // Frozen means the grid stops repainting; freezeDisplay(false) turns repainting back on.
    cxGTables->setUpdatesEnabled(!frozen);
}

void MainOverviewTab::actionEnded()
{
    // Before bind there is no callback, and nothing happens.
    if (m_actionEnded)
        m_actionEnded();
}
