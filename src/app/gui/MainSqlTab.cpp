#include "app/gui/MainSqlTab.h"

#include "app/gui/TabButton.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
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

    cxGShow = new QTableView(this);
    cxGShow->setObjectName(QStringLiteral("cxGShow"));
    cbAutoRowHeight = new QCheckBox(tr("Automatische Zeilenhöhe"), this);
    cbGrouping = new QCheckBox(tr("Gruppieren"), this);
    cbFilter = new QCheckBox(tr("Filter"), this);
    cbIncrementalSearch = new QCheckBox(tr("Inkrementelle Suche"), this);
    cbFooter = new QCheckBox(tr("Summenzeile"), this);
    auto *options = new QHBoxLayout;
    for (QCheckBox *box : {cbAutoRowHeight, cbGrouping, cbFilter, cbIncrementalSearch, cbFooter}) {
        // Their effects belong to the result grid, which comes with the console.
        box->setEnabled(false);
        options->addWidget(box);
    }
    options->addStretch();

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
    // The result model belongs to the console; without it the grid has no columns.
    cxGShow->setModel(nullptr);
}

bool MainSqlTab::hasResultRows() const
{
    return cxGShow->model() && cxGShow->model()->rowCount() > 0;
}

bool MainSqlTab::hasHistoryRows() const
{
    return historyModel->rowCount() > 0;
}
