#include "app/gui/MainSqlTab.h"

#include "app/gui/TabButton.h"
#include "common/TextUtils.h"
#include "console/ConsoleSession.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "console/ResultSetModel.h"
#include "ui/DataGrid.h"
#include "ui/ShowMsg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QTreeView *makeList(QWidget *parent, const char *objectName, QStandardItemModel *model)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setUniformRowHeights(true);
    return view;
}

} // namespace

MainSqlTab::MainSqlTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsSQL"));
    // The window keeps its remembered size even where the button bar is wider.
    setMinimumSize(320, 200);

    sbSQLRun = MakeTabButton(this, "sbSQLRun", tr("&Starten"), tr("Führt das SQL aus"));
    sbSQLTab = MakeTabButton(this, "sbSQLTab", tr("&Tabellen"), tr("Öffnet die Liste aller Tabellen"));
    sbSqlPrint = MakeTabButton(this, "sbSqlPrint", tr("&Drucken"), tr("Druckt die Ergebnismenge"));
    sbSQLExportCSV = MakeTabButton(this, "sbSQLExportCSV", tr("&Export CSV"));
    sbSQLExportXML = MakeTabButton(this, "sbSQLExportXML", tr("&Export XML"));
    sbSQLCount = MakeTabButton(this, "sbSQLCount", tr("Z&ählen"), tr("Zählt die Ergebnismenge"));
    sbSQLReplace = MakeTabButton(this, "sbSQLReplace", tr("E&rsetzen"));
    sbSQLLast = MakeTabButton(this, "sbSQLLast", tr("&vorh. Sql"),
                              tr("Zeigt die nächste  SQL-Anweisung in der History an."));

    auto *buttonBar = new QHBoxLayout;
    for (QPushButton *button : acceleratorButtons())
        buttonBar->addWidget(button);
    buttonBar->addStretch();

    meSQL = new QPlainTextEdit(this);
    meSQL->setObjectName(QStringLiteral("meSQL"));
    QFont editorFont(QStringLiteral("Courier New"));
    editorFont.setStyleHint(QFont::TypeWriter);
    editorFont.setPixelSize(13);
    meSQL->setFont(editorFont);

    cxGShow = new DataGrid(this);
    cxGShow->setObjectName(QStringLiteral("cxGShow"));
    // The result model sorts its own rows far faster than a proxy could.
    cxGShow->setSortThroughSource(true);
    cbAutoRowHeight = new QCheckBox(tr("Automatische Zeilenhöhe"), this);
    cbGrouping = new QCheckBox(tr("Gruppieren"), this);
    cbFilter = new QCheckBox(tr("Filter"), this);
    cbIncrementalSearch = new QCheckBox(tr("Inkrementelle Suche"), this);
    cbFooter = new QCheckBox(tr("Summenzeile"), this);
    auto *options = new QHBoxLayout;
    cbAutoRowHeight->setObjectName(QStringLiteral("cbAutoRowHeight"));
    cbGrouping->setObjectName(QStringLiteral("cbGrouping"));
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbIncrementalSearch->setObjectName(QStringLiteral("cbIncrementalSearch"));
    cbFooter->setObjectName(QStringLiteral("cbFooter"));
    for (QCheckBox *box : {cbAutoRowHeight, cbGrouping, cbFilter, cbIncrementalSearch, cbFooter})
        options->addWidget(box);
    options->addStretch();
    bindOptions();

    auto *gridArea = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(cxGShow);
    gridLayout->addLayout(options);

    auto *editorAndGrid = new QSplitter(Qt::Vertical, this);
    editorAndGrid->addWidget(meSQL);
    editorAndGrid->addWidget(gridArea);

    paSelTabs = createSidePanel();
    auto *mainSplitter = new QSplitter(Qt::Horizontal, this);
    mainSplitter->addWidget(editorAndGrid);
    mainSplitter->addWidget(paSelTabs);
    mainSplitter->setStretchFactor(0, 1);
    mainSplitter->setSizes({600, 187});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttonBar);
    layout->addWidget(mainSplitter, 1);
}

MainSqlTab::~MainSqlTab()
{
    // The grid goes before the session's model does.
    if (cxGShow)
        cxGShow->setModel(nullptr);
}

void MainSqlTab::bindOptions()
{
    // Whatever needs every row ends grid mode until the next statement. The
    // grid asks the tab for the rows, which reads them behind the wait window;
    // when the user stops that, the option stays off and its box unchecked.
    cxGShow->setFetchAllFunction([this] { return fetchAllRows(); });
    connect(cbAutoRowHeight, &QCheckBox::toggled, cxGShow, &DataGrid::setAutoRowHeight);
    connect(cbGrouping, &QCheckBox::toggled, cxGShow, &DataGrid::setGroupBoxVisible);
    connect(cbFilter, &QCheckBox::toggled, this, [this](bool on) {
        cxGShow->setColumnFilterEnabled(on);
        showOption(cbFilter, cxGShow->columnFilterEnabled());
    });
    connect(cbIncrementalSearch, &QCheckBox::toggled, this, [this](bool on) {
        cxGShow->setIncrementalSearch(on);
        if (!showOption(cbIncrementalSearch, cxGShow->incrementalSearch()))
            return;
        cxGShow->setEditingEnabled(!on);
        cxGShow->setInsertDeleteEnabled(!on);
    });
    connect(cbFooter, &QCheckBox::toggled, this, [this](bool on) {
        cxGShow->setFooterVisible(on);
        showOption(cbFooter, cxGShow->footerVisible());
    });
    connect(cxGShow, &DataGrid::sortingChanged, this, [this] {
        if (cxGShow->sortColumn() >= 0)
            cxGShow->setGridMode(false);
    });
    cxGShow->setMessageFunction([](const QString &text) { ShowMsg(text, MsgKind::Error); });
    cxGShow->setConfirmFunction([this](const QString &question) { return confirm(question); });
}

bool MainSqlTab::showOption(QCheckBox *box, bool on)
{
    if (box->isChecked() == on)
        return true;
    const QSignalBlocker blocker(box);
    box->setChecked(on);
    return false;
}

void MainSqlTab::attachSession(ConsoleSession *session, QStatusBar *statusBar)
{
    m_session = session;
    m_statusBar = statusBar;
    m_wait = new ConsoleWaitDialog(this, [this](const QString &text) {
        if (m_statusBar)
            m_statusBar->showMessage(text);
    });
    session->setBlockingWork(m_wait);
    cxGShow->setModel(&session->result());
    connect(session, &ConsoleSession::statementStarting, this,
            [this] { cxGShow->setGridMode(!cbFilter->isChecked()); });
    connect(session, &ConsoleSession::queryOpened, this, &MainSqlTab::showQueryColumns);
    connect(session, &ConsoleSession::historyChanged, this, &MainSqlTab::showHistory);
    connect(&session->result(), &ResultSetModel::writeFailed, this,
            [](const QString &message, const QString &) { ShowMsg(message, MsgKind::Error); });
    connect(&session->result(), &ResultSetModel::fetchFailed, this,
            [](const QString &message) { ShowMsg(message, MsgKind::Error); });
}

void MainSqlTab::showQueryColumns()
{
    // One column per field, captioned "Kunden_nr" for KUNDEN_NR, fitted to the first rows.
    cxGShow->resetColumns();
    const ResultSetModel &result = m_session->result();
    for (int column = 0; column < result.columnCount(); ++column) {
        GridColumn options = cxGShow->column(column);
        options.caption = CapitalizeName(result.field(column).name);
        cxGShow->setColumn(column, options);
    }
    cxGShow->setBestFitMaxRowCount(ResultSetModel::PacketRows);
    cxGShow->bestFitAll();
    // Grid mode off ("Filter" checked) shows every row; they are read behind the wait window.
    if (!cxGShow->gridMode())
        fetchAllRows();
}

void MainSqlTab::showHistory()
{
    const ConsoleHistory &history = m_session->history();
    historyModel->removeRows(0, historyModel->rowCount());
    for (const ConsoleHistory::Entry &entry : history.entries())
        historyModel->appendRow({new QStandardItem(entry.display), new QStandardItem(entry.full)});
    if (historyModel->rowCount() > 0)
        cxSqlHistoryTV->setCurrentIndex(historyModel->index(0, 0));
}

bool MainSqlTab::fetchAllRows()
{
    if (!m_session || !m_wait || !m_session->result().canFetchMore())
        return true;
    ResultSetModel &result = m_session->result();
    // The grid shows no half-read rows meanwhile.
    cxGShow->setUpdatesEnabled(false);
    result.fetchAll(*m_wait);
    cxGShow->setUpdatesEnabled(true);
    // Stopped or failed: the result model reported why; the rows read so far stay.
    return result.fetchError().isEmpty();
}

void MainSqlTab::sbSQLRunClick()
{
    if (m_session)
        m_session->Run(meSQL->toPlainText(), *this);
}

void MainSqlTab::sbSQLCountClick()
{
    if (!m_session || !m_session->result().isOpen())
        return;
    const int row = cxGShow->currentModelRow();
    cxGShow->setUpdatesEnabled(false);
    m_session->Count(*this);
    cxGShow->setUpdatesEnabled(true);
    if (row >= 0)
        cxGShow->setCurrentModelRow(row);
}

void MainSqlTab::sbSqlPrintClick()
{
    // The printout holds every row; stopped, there is nothing to print.
    if (!fetchAllRows())
        return;
    cxGShow->printPreview();
}

void MainSqlTab::sbSQLExportCSVClick()
{
    if (m_session)
        m_session->Export(ExportFormat::Csv, *this);
}

void MainSqlTab::sbSQLExportXMLClick()
{
    if (m_session)
        m_session->Export(ExportFormat::Xml, *this);
}

bool MainSqlTab::confirm(const QString &question)
{
    QMessageBox box(QMessageBox::Question, tr("Bestätigung"), question, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(tr("&Ja"));
    box.button(QMessageBox::No)->setText(tr("&Nein"));
    return box.exec() == QMessageBox::Yes;
}

void MainSqlTab::showMessage(const QString &text, MessageKind kind)
{
    ShowMsg(text, kind == MessageKind::Error ? MsgKind::Error : MsgKind::Information);
}

void MainSqlTab::setStatusText(const QString &text)
{
    if (!m_statusBar)
        return;
    m_statusBar->showMessage(text);
    m_statusBar->repaint();
}

void MainSqlTab::clearEditor()
{
    meSQL->clear();
}

QString MainSqlTab::chooseExportFile(ExportFormat format)
{
    const bool csv = format == ExportFormat::Csv;
    // The program's open-file dialog: any new name can be typed, and it does
    // not ask about overwriting itself.
    QFileDialog dialog(this, tr("Exportieren ..."));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(csv ? QStringList{tr("CSV Dateien (*.CSV *.csv)"), tr("Alle Dateinen (*)")}
                              : QStringList{tr("XML Dateien (*.XML *.xml)"), tr("Alle Dateien (*)")});
    dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("xml"));
    dialog.selectFile(csv ? QStringLiteral("SQLExport.csv") : QStringLiteral("SQLExport.xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QWidget *MainSqlTab::createSidePanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("paSelTabs"));

    historyModel = new QStandardItemModel(0, 2, this);
    historyModel->setHorizontalHeaderLabels({tr("SQL History"), QString()});
    cxSqlHistoryTV = makeList(panel, "cxSqlHistoryTV", historyModel);
    cxSqlHistoryTV->setColumnHidden(1, true);

    tablesModel = new QStandardItemModel(0, 2, this);
    tablesModel->setHorizontalHeaderLabels({tr("Tabellen"), QString()});
    cxTablesTV = makeList(panel, "cxTablesTV", tablesModel);
    cxTablesTV->setColumnHidden(1, true);

    fieldsModel = new QStandardItemModel(0, 3, this);
    fieldsModel->setHorizontalHeaderLabels({tr("Felder"), QString(), QString()});
    cxFieldsTV = makeList(panel, "cxFieldsTV", fieldsModel);
    cxFieldsTV->setColumnHidden(2, true);
    cxFieldsTV->setColumnWidth(0, 160);
    cxFieldsTV->setColumnWidth(1, 25);
    cxFieldsTV->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *lists = new QSplitter(Qt::Vertical, panel);
    lists->setChildrenCollapsible(false);
    lists->addWidget(cxSqlHistoryTV);
    lists->addWidget(cxTablesTV);
    lists->addWidget(cxFieldsTV);
    lists->setStretchFactor(1, 1);
    lists->setSizes({125, 300, 190});

    cbUseTabNames = new QCheckBox(tr("Mit TabName"), panel);
    cbUseTabNames->setObjectName(QStringLiteral("cbUseTabNames"));
    cbUseTabNames->setChecked(true);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lists, 1);
    layout->addWidget(cbUseTabNames);
    panel->setMinimumWidth(120);
    return panel;
}

QList<QPushButton *> MainSqlTab::acceleratorButtons() const
{
    return {sbSQLRun, sbSQLTab, sbSqlPrint, sbSQLExportCSV, sbSQLExportXML, sbSQLCount, sbSQLReplace, sbSQLLast};
}

void MainSqlTab::setTableNames(const QStringList &names)
{
    tablesModel->removeRows(0, tablesModel->rowCount());
    tablesModel->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        tablesModel->setItem(row, 0, new QStandardItem(names[row]));
        tablesModel->setItem(row, 1, new QStandardItem(names[row]));
    }
}

QStringList MainSqlTab::tableNames() const
{
    QStringList names;
    for (int row = 0; row < tablesModel->rowCount(); ++row)
        names.append(tablesModel->item(row, 0)->text());
    return names;
}

void MainSqlTab::clearDatabaseLists()
{
    fieldsModel->removeRows(0, fieldsModel->rowCount());
    tablesModel->removeRows(0, tablesModel->rowCount());
    if (m_session)
        m_session->closeResult();
}

bool MainSqlTab::hasResultRows() const
{
    return m_session && m_session->hasResultRows();
}

bool MainSqlTab::hasHistoryRows() const
{
    return historyModel->rowCount() > 0;
}
