#include "app/gui/MainOverviewTab.h"

#include "app/gui/TabButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

MainOverviewTab::MainOverviewTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsTabRecords"));
    // The window keeps its remembered size even where the button bar is wider.
    setMinimumSize(320, 200);

    sbTURead = MakeTabButton(this, "sbTURead", tr("&Count Lesen"), tr("Liest zu allen Tabellen die Anzahl der Records"));
    sbTUMarkInvert = MakeTabButton(this, "sbTUMarkInvert", tr("&Mark. invertieren"), tr("Invertiert die Markierung"));
    sbTUPrint = MakeTabButton(this, "sbTUPrint", tr("&Drucken"), tr("Druckt alle Tabellen und deren Recordanzahl aus"));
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
    for (QPushButton *button : acceleratorButtons()) {
        button->setFixedHeight(29);
        buttonBar->addWidget(button);
    }
    buttonBar->addStretch();
    buttonBar->addWidget(cbSystabs);

    tableListModel = new QStandardItemModel(0, 3, this);
    tableListModel->setHorizontalHeaderLabels({QString(), tr("Tabellenname"), tr("Anzahl Records")});
    cxGTables = new QTableView(this);
    cxGTables->setObjectName(QStringLiteral("cxGTables"));
    cxGTables->setModel(tableListModel);
    cxGTables->verticalHeader()->hide();
    cxGTables->setColumnWidth(ColChecked, 44);
    cxGTables->setColumnWidth(ColTableName, 512);
    cxGTables->setColumnWidth(ColRecordCount, 304);
    cxGTables->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Serves only as the import log.
    liExportErrors = new QListWidget(this);
    liExportErrors->setObjectName(QStringLiteral("liExportErrors"));
    liExportErrors->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttonBar);
    layout->addWidget(cxGTables, 1);
    layout->addWidget(liExportErrors);
}

QList<QPushButton *> MainOverviewTab::acceleratorButtons() const
{
    return {sbTURead, sbTUMarkInvert, sbTUPrint, sbTUExport, sbTUImport, sbTUEmpty, sbTUStructur, sbTUIndex};
}

void MainOverviewTab::setTables(const QList<ListedTable> &tables)
{
    clearTableList();
    tableListModel->setRowCount(static_cast<int>(tables.size()));
    for (int row = 0; row < tables.size(); ++row) {
        auto *mark = new QStandardItem;
        mark->setData(0, Qt::EditRole);
        mark->setCheckable(true);
        mark->setCheckState(Qt::Unchecked);
        tableListModel->setItem(row, ColChecked, mark);
        auto *name = new QStandardItem(tables[row].name.left(50));
        name->setData(tables[row].catalogueName, CatalogueNameRole);
        tableListModel->setItem(row, ColTableName, name);
        tableListModel->setItem(row, ColRecordCount, new QStandardItem);
    }
    if (!tables.isEmpty())
        cxGTables->setCurrentIndex(tableListModel->index(0, ColTableName));
}

void MainOverviewTab::clearTableList()
{
    tableListModel->removeRows(0, tableListModel->rowCount());
}

QStringList MainOverviewTab::tableNames() const
{
    QStringList names;
    for (int row = 0; row < tableListModel->rowCount(); ++row)
        names.append(tableListModel->item(row, ColTableName)->text());
    return names;
}

bool MainOverviewTab::hasTables() const
{
    return tableListModel->rowCount() > 0;
}

bool MainOverviewTab::systemTables() const
{
    return cbSystabs->isChecked();
}
