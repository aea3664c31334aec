/*
 * Builds the generator tab's button bar and three-column grid, and drives a GeneratorList from
 * them. Loading clears the grid, fills the list through the wait window and copies its rows into
 * the model. Setting first copies the grid's check marks back into the list, then writes the value
 * and shows the refreshed rows. Export writes the list in the grid's displayed order. While a
 * BusyScope holds m_busy during loading or setting, all three actions return at once.
 */
#include "app/gui/MainGeneratorTab.h"

#include "app/gui/BusyScope.h"
#include "app/gui/TabButton.h"
#include "console/ExecutionCancelled.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "models/ColumnFilterProxyModel.h"
#include "ui/DataGrid.h"
#include "ui/ShowMsg.h"
#include "ui/TEnhEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

enum GeneratorColumn { CheckColumn = 0, NameColumn = 1, ValueColumn = 2 };

// The check column stores these texts, not booleans; showRows writes them and takeMarks compares
// against kChecked, so both must match the column's checked and unchecked values.
const QString kChecked = QStringLiteral("1");
const QString kUnchecked = QStringLiteral("0");

} // namespace

MainGeneratorTab::MainGeneratorTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsGenerator"));
    // The window keeps its remembered size even where the button bar is wider.
    setMinimumSize(320, 200);

    auto *label = new QLabel(tr("Neuer Wert für"), this);
    edGenValue = new TEnhEdit(this);
    edGenValue->setObjectName(QStringLiteral("edGenValue"));
    edGenValue->setCheckMode(cInteger);
    edGenValue->setFixedWidth(121);
    sbSetGen = MakeTabButton(this, "sbSetGen", tr("&Setzen"));
    sbSetGen->setFixedWidth(97);
    sbGenExport = MakeTabButton(this, "sbGenExport", tr("E&xport"));
    sbGenExport->setFixedWidth(57);
    spGetGen = MakeTabButton(this, "spGetGen", tr("&Aktualisiere"));
    spGetGen->setFixedWidth(93);
    // Loading the list enables these; until then they stay off.
    edGenValue->setEnabled(false);
    for (QPushButton *button : acceleratorButtons())
        button->setEnabled(false);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(label);
    bar->addWidget(edGenValue);
    bar->addWidget(sbSetGen);
    bar->addWidget(sbGenExport);
    bar->addWidget(spGetGen);
    bar->addStretch();
    auto *barWidget = new QWidget(this);
    barWidget->setLayout(bar);
    barWidget->setFixedHeight(29);

    generatorModel = new QStandardItemModel(0, 3, this);
    cxGGenerator = new DataGrid(this);
    cxGGenerator->setObjectName(QStringLiteral("cxGGenerator"));
    cxGGenerator->setModel(generatorModel);

    GridColumn check;
    check.caption = QString();
    check.width = 44;
    check.minWidth = 44;
    check.maxWidth = 44;
    check.fixedWidth = true;
    check.checkBox = true;
    check.checkedValue = kChecked;
    check.uncheckedValue = kUnchecked;
    check.alignment = Qt::AlignCenter;
    cxGGenerator->setColumn(CheckColumn, check);

    GridColumn name;
    name.caption = tr("Name");
    name.width = 495;
    name.minWidth = 300;
    name.readOnly = true;
    name.footerSummary = SummaryKind::Count;
    name.footerFormat = QStringLiteral("Anzahl: 0");
    cxGGenerator->setColumn(NameColumn, name);

    GridColumn value;
    value.caption = tr("Wert");
    value.width = 282;
    value.minWidth = 200;
    value.readOnly = true;
    value.focusable = false;
    cxGGenerator->setColumn(ValueColumn, value);

    cxGGenerator->setGroupingEnabled(false);
    cxGGenerator->setGroupBoxVisible(false);
    cxGGenerator->setInsertDeleteEnabled(false);
    cxGGenerator->setIncrementalSearch(true);
    cxGGenerator->setIncrementalSearchColumn(NameColumn);
    cxGGenerator->setAutoWidth(true);
    cxGGenerator->setFooterVisible(true);
    cxGGenerator->tableView()->horizontalHeader()->setSectionsMovable(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(barWidget);
    layout->addWidget(cxGGenerator, 1);

    m_wait = new ConsoleWaitDialog(this);
    m_wait->setObjectName(QStringLiteral("GeneratorWaitDialog"));

    // These are the default dialogs; setDialogs can replace all three, so the actions never call a
    // dialog directly.
    m_dialogs.exportFile = [this] { return chooseExportFile(); };
    // Its one question is whether to overwrite a file: No is the default.
    m_dialogs.confirm = [this](const QString &question) {
        return QMessageBox::question(this, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    m_dialogs.message = [](const QString &text, bool isError) {
        ShowMsg(text, isError ? MsgKind::Error : MsgKind::Information);
    };
}

MainGeneratorTab::~MainGeneratorTab() = default;

void MainGeneratorTab::bind(SqlConnection &connection, std::function<bool()> tabShown)
{
    m_connection = &connection;
    // A new binding replaces the previous list and its rows.
    m_list = std::make_unique<GeneratorList>(connection);
    m_tabShown = std::move(tabShown);
}

QList<QPushButton *> MainGeneratorTab::acceleratorButtons() const
{
    return {sbSetGen, sbGenExport, spGetGen};
}

void MainGeneratorTab::clearGeneratorList()
{
    if (m_list)
        m_list->clear();
    // Empties both the list and the model so that neither keeps rows of an earlier load.
    generatorModel->removeRows(0, generatorModel->rowCount());
}

void MainGeneratorTab::LoadGenerators()
{
    // One action at a time: the connection is the worker's meanwhile.
    if (m_busy)
        return;
    // The tab counts as shown only when bind has run and the callback reports it visible; a hidden
    // tab only disables the bar and clears the grid.
    const bool shown = m_list && m_tabShown && m_tabShown();
    for (QPushButton *button : acceleratorButtons())
        button->setEnabled(shown);
    edGenValue->setEnabled(shown);
    clearGeneratorList();
    if (!shown)
        return;

    // The scope resets m_busy even when the load throws; because the grid was cleared above, an
    // error leaves it empty.
    BusyScope busy(m_busy);
    GeneratorList::LoadResult result;
    try {
        result = m_list->LoadGenerators(DetectDatabaseKind(*m_connection), *m_wait);
    } catch (const ExecutionCancelled &) {
        m_dialogs.message(ExecutionCancelled::messageText(), false);
        // A cancellation reported this way shows its text and leaves the grid empty, since
        // showRows is skipped.
        return;
    }
    showRows();
    if (generatorModel->rowCount() > 0)
        cxGGenerator->setCurrentModelRow(0, NameColumn);
    // A stop partway keeps what was read: with 12 of 40 loaded, 12 rows remain and both counts are
    // reported.
    if (result.stopped)
        m_dialogs.message(GeneratorList::stoppedText(result.loaded, result.total), false);
}

void MainGeneratorTab::showRows()
{
    const QList<GeneratorRow> &rows = m_list->rows();
    // The model is rebuilt only when the count changed; otherwise the existing rows are
    // overwritten in place.
    if (generatorModel->rowCount() != rows.size()) {
        generatorModel->removeRows(0, generatorModel->rowCount());
        generatorModel->setRowCount(int(rows.size()));
    }
    for (int r = 0; r < rows.size(); ++r) {
        const GeneratorRow &row = rows[r];
        generatorModel->setData(generatorModel->index(r, CheckColumn), row.marked ? kChecked : kUnchecked);
        generatorModel->setData(generatorModel->index(r, NameColumn), row.name);
        generatorModel->setData(generatorModel->index(r, ValueColumn), row.valueText);
    }
}

void MainGeneratorTab::takeMarks()
{
    // Model row r holds list row r because showRows writes them in list order, and sorting happens
    // only in the grid's proxy. The bound on both counts covers a model and a list of different
    // lengths.
    for (int r = 0; r < generatorModel->rowCount() && r < m_list->rowCount(); ++r)
        m_list->setMarked(r, generatorModel->index(r, CheckColumn).data().toString() == kChecked);
}

void MainGeneratorTab::SetGenerators()
{
    // An empty value box or an empty list sets nothing and shows no message.
    if (m_busy || !m_list || edGenValue->text().isEmpty() || m_list->rowCount() == 0)
        return;
    // A text that fails the box's check (no whole number, or outside 32 bits)
    // sets nothing: reading it as 0 would reset the generators.
    if (!edGenValue->Check()) {
        m_dialogs.message(tr("Der neue Wert ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647."), true);
        return;
    }
    const int value = edGenValue->AsInteger();
    // Marks ticked in the grid reach the list only here, just before setting.
    takeMarks();
    std::optional<GeneratorList::SetResult> result;
    {
        BusyScope busy(m_busy);
        result = m_list->SetGenerators(value, cxGGenerator->currentModelRow(), *m_wait);
    }
    showRows();
    // An empty result gives no message.
    if (result)
        m_dialogs.message(result->message, !result->ok);
}

QString MainGeneratorTab::chooseExportFile()
{
    QFileDialog dialog(this, tr("Exporiteren ..."));
    dialog.setObjectName(QStringLiteral("GeneratorExportDialog"));
    // AcceptOpen asks no overwrite question of its own, so ExportGenerators asks through confirm;
    // AnyFile allows a name that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets ".csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("Generators.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void MainGeneratorTab::ExportGenerators()
{
    if (m_busy || !m_list)
        return;
    const QString path = m_dialogs.exportFile();
    if (path.isEmpty())
        return;
    // The question shows the absolute path even when a relative one was chosen; No ends the
    // export.
    if (QFileInfo::exists(path) && !m_dialogs.confirm(GeneratorList::overwriteQuestion(QFileInfo(path).absoluteFilePath())))
        return;
    // The lines follow the grid, also when the user sorted it; the new file
    // replaces the old one only once it is complete.
    QList<int> shownOrder;
    const QSortFilterProxyModel *shown = cxGGenerator->filterModel();
    for (int r = 0; r < shown->rowCount(); ++r)
        shownOrder.append(shown->mapToSource(shown->index(r, NameColumn)).row());
    m_list->ExportToFile(path, shownOrder);
    m_dialogs.message(GeneratorList::exportDoneText(), false);
}
