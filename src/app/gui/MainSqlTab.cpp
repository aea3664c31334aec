/*
 * Builds the SQL tab and serves as the ConsoleFrontend of a ConsoleSession attached later. The
 * constructor lays out the button bar, a vertical splitter with the editor above the result grid
 * and its option boxes, and the side panel to the right. attachSession creates the wait window and
 * gives the grid the session's result model. It also supplies the functions that sort, scan and
 * fetch rows behind that window, and connects the session's signals. Button handlers pass the
 * editor's text and this tab to the session, which asks its questions and reports through the
 * overrides here.
 */
#include "app/gui/MainSqlTab.h"

#include "app/gui/TabButton.h"
#include "common/TextUtils.h"
#include "console/ConsoleSession.h"
#include "console/PanelInsertText.h"
#include "console/gui/ConsoleSidePanel.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "console/gui/SqlEditor.h"
#include "console/gui/TfmSearchReplace.h"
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
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

MainSqlTab::MainSqlTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsSQL"));
    // The window keeps its remembered size even where the button bar is wider.
    setMinimumSize(320, 200);

    // These are the same eight buttons that acceleratorButtons returns, in the bar's order.
    sbSQLRun = MakeTabButton(this, "sbSQLRun", tr("&Starten"), tr("Führt das SQL aus"));
    sbSQLTab = MakeTabButton(this, "sbSQLTab", tr("&Tabellen"), tr("Öffnet die Liste aller Tabellen"));
    sbSqlPrint = MakeTabButton(this, "sbSqlPrint", tr("Dr&ucken"), tr("Druckt die Ergebnismenge"));
    sbSQLExportCSV = MakeTabButton(this, "sbSQLExportCSV", tr("&Export CSV"));
    sbSQLExportXML = MakeTabButton(this, "sbSQLExportXML", tr("E&xport XML"));
    sbSQLCount = MakeTabButton(this, "sbSQLCount", tr("Z&ählen"), tr("Zählt die Ergebnismenge"));
    sbSQLReplace = MakeTabButton(this, "sbSQLReplace", tr("E&rsetzen"));
    sbSQLLast = MakeTabButton(this, "sbSQLLast", tr("&vorh. Sql"),
                              tr("Zeigt die nächste  SQL-Anweisung in der History an."));

    auto *buttonBar = new QHBoxLayout;
    for (QPushButton *button : acceleratorButtons())
        buttonBar->addWidget(button);
    buttonBar->addStretch();

    meSQL = new SqlEditor(this);
    // A drop onto the editor asks the tab for its text, so result cells and side-list rows reach
    // the editor through dropText.
    meSQL->setDropTextFunction([this](ConsoleDragSource source) { return dropText(source); });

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
    // The handlers wired here check m_session where they need it, so the boxes can be toggled
    // before attachSession.
    bindOptions();

    auto *gridArea = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(cxGShow);
    gridLayout->addLayout(options);

    auto *editorAndGrid = new QSplitter(Qt::Vertical, this);
    editorAndGrid->addWidget(meSQL);
    editorAndGrid->addWidget(gridArea);

    // createSidePanel sets paSelTabs, which the next lines add to the splitter, so it must run
    // first.
    createSidePanel();
    auto *mainSplitter = new QSplitter(Qt::Horizontal, this);
    mainSplitter->addWidget(editorAndGrid);
    mainSplitter->addWidget(paSelTabs);
    // Spare width goes to the editor and grid; the panel starts at 187 pixels beside 600.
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
    // Each handler asks the grid whether the switch took effect, and showOption silently unchecks
    // the box when it did not. For example, Filter checked but the row read stopped leaves Filter
    // off and unchecked.
    connect(cbFilter, &QCheckBox::toggled, this, [this](bool on) {
        cxGShow->setColumnFilterEnabled(on);
        showOption(cbFilter, cxGShow->columnFilterEnabled());
    });
    connect(cbIncrementalSearch, &QCheckBox::toggled, this, [this](bool on) {
        cxGShow->setIncrementalSearch(on);
        // Editing follows only a switch that really happened: search on turns editing and row
        // insert and delete off, search off turns them back on.
        if (!showOption(cbIncrementalSearch, cxGShow->incrementalSearch()))
            return;
        cxGShow->setEditingEnabled(!on);
        cxGShow->setInsertDeleteEnabled(!on);
    });
    connect(cbFooter, &QCheckBox::toggled, this, [this](bool on) {
        cxGShow->setFooterVisible(on);
        showOption(cbFooter, cxGShow->footerVisible());
    });
    // The header menu's "Gruppierungsfeld" and "Summenzeile" switch the same options as the boxes.
    connect(cxGShow, &DataGrid::groupBoxVisibleChanged, this, [this](bool on) { showOption(cbGrouping, on); });
    connect(cxGShow, &DataGrid::footerVisibleChanged, this, [this](bool on) { showOption(cbFooter, on); });
    connect(cxGShow, &DataGrid::sortingChanged, this, [this] {
        // A sort on a real column (index 0 or more) ends grid mode; -1, meaning unsorted, leaves
        // the mode as it is.
        if (cxGShow->sortColumn() >= 0)
            cxGShow->setGridMode(false);
    });
    // A cell dragged onto the editor becomes a condition there.
    for (QAbstractItemView *view : cxGShow->findChildren<QAbstractItemView *>()) {
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
        view->setDefaultDropAction(Qt::CopyAction);
    }
    cxGShow->setMessageFunction([](const QString &text) { ShowMsg(text, MsgKind::Error); });
    // The grid asks before it deletes rows: No is the default answer.
    cxGShow->setConfirmFunction([this](const QString &question) { return confirmDestructive(question); });
    // The error text comes from the result model whichever cell is asked about; without a session
    // it is empty.
    cxGShow->setInputErrorFunction(
        [this](const QModelIndex &) { return m_session ? m_session->result().inputError() : QString(); });
}

bool MainSqlTab::showOption(QCheckBox *box, bool on)
{
    // A box that already shows the grid's state is left alone, and the switch counts as done.
    if (box->isChecked() == on)
        return true;
    // Blocking the box's signals keeps setChecked from running its toggled handler a second time.
    const QSignalBlocker blocker(box);
    box->setChecked(on);
    return false;
}

void MainSqlTab::attachSession(ConsoleSession *session, QStatusBar *statusBar)
{
    m_session = session;
    m_statusBar = statusBar;
    // Each call creates a new wait window owned by the tab. Its status text goes to the status bar
    // when one was given.
    m_wait = new ConsoleWaitDialog(this, [this](const QString &text) {
        if (m_statusBar)
            m_statusBar->showMessage(text);
    });
    // The session's blocking work runs in the same wait window that the grid and the side panel
    // use.
    session->setBlockingWork(m_wait);
    paSelTabs->bind(&session->connection(), m_wait, [](const QString &text) { ShowMsg(text, MsgKind::Error); });
    cxGShow->setModel(&session->result());
    // Sorting, filtering and the footer's sums read the result's rows on a
    // worker thread behind the wait window; the window keeps answering.
    cxGShow->setSourceSortFunction([this](int column, Qt::SortOrder order) {
        // The result model sorts its own rows behind the wait window; the callback assumes the
        // session set above.
        return m_session->result().sort(column, order, *m_wait);
    });
    cxGShow->setBackgroundFunction([this](const std::function<void(const DataGrid::StopQuery &)> &work) {
        // The grid's work receives a stop query that reports the window's cancel state. The
        // function returns true only when the user did not cancel.
        m_wait->runWithoutConnection([&] {
            m_wait->showProgress(tr("Die Zeilen werden durchgesehen ..."));
            work([this] { return m_wait->cancelled(); });
        });
        return !m_wait->cancelled();
    });
    connect(session, &ConsoleSession::statementStarting, this,
            [this] { cxGShow->setGridMode(!cbFilter->isChecked()); });
    connect(session, &ConsoleSession::queryOpened, this, &MainSqlTab::showQueryColumns);
    connect(session, &ConsoleSession::historyChanged, this, &MainSqlTab::showHistory);
    // The server's reason goes below the fixed text.
    connect(&session->result(), &ResultSetModel::writeFailed, this, [](const QString &message, const QString &detail) {
        // With an empty detail only the message shows; otherwise a line break joins the message
        // and the detail.
        ShowMsg(detail.isEmpty() ? message : message + QLatin1Char('\n') + detail, MsgKind::Error);
    });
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
        if (ResultSetModel::isNumericField(result.fieldType(column)))
            options.alignment = Qt::AlignRight | Qt::AlignVCenter;
        cxGShow->setColumn(column, options);
    }
    // Best fit looks at no more than ResultSetModel::PacketRows rows.
    cxGShow->setBestFitMaxRowCount(ResultSetModel::PacketRows);
    cxGShow->bestFitAll();
    // Grid mode off ("Filter" checked) shows every row; they are read behind the wait window.
    if (!cxGShow->gridMode())
        fetchAllRows();
}

void MainSqlTab::showHistory()
{
    paSelTabs->setHistory(m_session->history());
}

bool MainSqlTab::fetchAllRows()
{
    // Returns true without any work when there is no session, no wait window, or no more rows to
    // read.
    if (!m_session || !m_wait || !m_session->result().canFetchMore())
        return true;
    ResultSetModel &result = m_session->result();
    // The grid shows no half-read rows meanwhile.
    cxGShow->setUpdatesEnabled(false);
    // fetchAll reads the remaining rows behind the wait window while the grid's painting is
    // switched off.
    result.fetchAll(*m_wait);
    cxGShow->setUpdatesEnabled(true);
    // Stopped or failed: the result model reported why; the rows read so far stay.
    return result.fetchError().isEmpty();
}

void MainSqlTab::sbSQLRunClick()
{
    // The session gets the whole editor text, and this tab answers its questions.
    if (m_session)
        m_session->Run(meSQL->toPlainText(), *this);
}

void MainSqlTab::sbSQLCountClick()
{
    // Counting needs an open result.
    if (!m_session || !m_session->result().isOpen())
        return;
    // The focused model row is kept and restored after the count unless there was none (-1).
    // Painting stays off while the count runs.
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
    // The session asks for the file through chooseExportFile and reports through this tab.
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
    return ask(question, QMessageBox::Yes);
}

bool MainSqlTab::confirmDestructive(const QString &question)
{
    return ask(question, QMessageBox::No);
}

bool MainSqlTab::ask(const QString &question, QMessageBox::StandardButton defaultButton)
{
    // Plain text format keeps the question from being read as rich text. The buttons get their
    // German labels with accelerators, and the given default answers Enter.
    QMessageBox box(QMessageBox::Question, tr("Bestätigung"), question, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(tr("&Ja"));
    box.button(QMessageBox::No)->setText(tr("&Nein"));
    box.setDefaultButton(defaultButton);
    return box.exec() == QMessageBox::Yes;
}

void MainSqlTab::showMessage(const QString &text, MessageKind kind)
{
    // Only Error is shown as an error; every other kind, Warning included, is shown as
    // information.
    ShowMsg(text, kind == MessageKind::Error ? MsgKind::Error : MsgKind::Information);
}

void MainSqlTab::setStatusText(const QString &text)
{
    if (!m_statusBar)
        return;
    m_statusBar->showMessage(text);
    // repaint paints the status bar at once instead of waiting for the event loop, so the text
    // appears during a long synchronous step.
    m_statusBar->repaint();
}

void MainSqlTab::clearEditor()
{
    meSQL->clear();
}

void MainSqlTab::selectStatement(qsizetype start, qsizetype length)
{
    meSQL->selectRange(start, length);
}

QString MainSqlTab::chooseExportFile(ExportFormat format)
{
    // Both filters list upper- and lower-case extensions. The default suffix is added to a name
    // typed without one.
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
    // An empty string means the user cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void MainSqlTab::createSidePanel()
{
    paSelTabs = new ConsoleSidePanel(this);
    // The panel's views and models are copied into the tab's public fields, so callers reach them
    // through the tab; the panel still owns them.
    cxSqlHistoryTV = paSelTabs->cxSqlHistoryTV;
    cxTablesTV = paSelTabs->cxTablesTV;
    cxFieldsTV = paSelTabs->cxFieldsTV;
    cbUseTabNames = paSelTabs->cbUseTabNames;
    historyModel = paSelTabs->historyModel;
    tablesModel = paSelTabs->tablesModel;
    fieldsModel = paSelTabs->fieldsModel;
    // A double click in any side list ends in lbSQL_DblClick, together with the list it came from.
    connect(paSelTabs, &ConsoleSidePanel::listDoubleClicked, this, &MainSqlTab::lbSQL_DblClick);
}

QList<QPushButton *> MainSqlTab::acceleratorButtons() const
{
    return {sbSQLRun, sbSQLTab, sbSqlPrint, sbSQLExportCSV, sbSQLExportXML, sbSQLCount, sbSQLReplace, sbSQLLast};
}

void MainSqlTab::setTables(const QList<ListedTable> &tables)
{
    paSelTabs->setTables(tables);
}

void MainSqlTab::setTableNames(const QStringList &names)
{
    QList<ListedTable> tables;
    tables.reserve(names.size());
    // Each name fills both members of ListedTable, so the shown name and the catalogue spelling
    // are the same.
    for (const QString &name : names)
        tables.append({name, name});
    paSelTabs->setTables(tables);
}

QStringList MainSqlTab::tableNames() const
{
    return paSelTabs->tableNames();
}

void MainSqlTab::clearDatabaseLists()
{
    paSelTabs->clearDatabaseLists();
    // The result is closed only when a session is attached; the history is kept.
    if (m_session)
        m_session->closeResult();
}

bool MainSqlTab::hasResultRows() const
{
    return m_session && m_session->hasResultRows();
}

bool MainSqlTab::hasHistoryRows() const
{
    return paSelTabs->hasHistoryRows();
}

// ------------------------------------------------------ side lists, editor

void MainSqlTab::lbSQL_DblClick(ConsoleDragSource list)
{
    // The side panel builds the text from the given list and the editor's current text.
    const QString text = paSelTabs->doubleClickText(list, meSQL->toPlainText());
    // A history statement takes the editor's place; without a focused row
    // the editor keeps its text.
    if (list == ConsoleDragSource::History && !text.isEmpty())
        meSQL->replaceAllText(QString());
    meSQL->insertStatementText(text);
}

void MainSqlTab::sbSQLLastClick()
{
    // With an empty history the button does nothing.
    if (!paSelTabs->hasHistoryRows())
        return;
    // The focused statement is inserted before the focus moves on, so the next click takes the
    // next statement.
    lbSQL_DblClick(ConsoleDragSource::History);
    paSelTabs->focusNextHistoryRow();
}

void MainSqlTab::sbSQLReplaceClick()
{
    TfmSearchReplace dialog(this);
    // Cancelling the dialog leaves the editor unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    meSQL->replaceEverywhere(dialog.searchText(), dialog.replacementText());
}

QString MainSqlTab::dropText(ConsoleDragSource source) const
{
    // A drop from the result grid becomes a condition built from its focused cell. The side panel
    // resolves every other source against the editor's text.
    if (source == ConsoleDragSource::ResultGrid)
        return resultCellCondition();
    return paSelTabs->dropText(source, meSQL->toPlainText());
}

QString MainSqlTab::resultCellCondition() const
{
    if (!m_session || !m_session->result().isOpen())
        return QString();
    const QModelIndex cell = cxGShow->currentModelIndex();
    const ResultSetModel &result = m_session->result();
    // Without a focused cell, or with one outside the result's columns, there is no condition.
    if (!cell.isValid() || cell.column() < 0 || cell.column() >= result.columnCount())
        return QString();
    const TFieldDesc &field = result.field(cell.column());
    // The condition is built from the field's name, its type and the cell's raw value (ValueRole),
    // not from the displayed text.
    return PanelInsertText::condition(field.name, field.type, result.data(cell, ResultSetModel::ValueRole));
}
