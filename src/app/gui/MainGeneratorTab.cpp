#include "app/gui/MainGeneratorTab.h"

#include "app/gui/TabButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

MainGeneratorTab::MainGeneratorTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsGenerator"));
    // The window keeps its remembered size even where the button bar is wider.
    setMinimumSize(320, 200);

    auto *label = new QLabel(tr("Neuer Wert für"), this);
    edGenValue = new QLineEdit(this);
    edGenValue->setObjectName(QStringLiteral("edGenValue"));
    edGenValue->setFixedWidth(121);
    sbSetGen = MakeTabButton(this, "sbSetGen", tr("&Setzen"));
    sbSetGen->setFixedWidth(97);
    sbGenExport = MakeTabButton(this, "sbGenExport", tr("E&xport"));
    sbGenExport->setFixedWidth(57);
    spGetGen = MakeTabButton(this, "spGetGen", tr("&Aktualisiere"));
    spGetGen->setFixedWidth(93);
    // The list's loading enables these; until it exists they stay off.
    edGenValue->setEnabled(false);
    for (QPushButton *button : acceleratorButtons())
        button->setEnabled(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(edGenValue);
    bar->addWidget(sbSetGen);
    bar->addWidget(sbGenExport);
    bar->addWidget(spGetGen);
    bar->addStretch();

    generatorModel = new QStandardItemModel(0, 3, this);
    generatorModel->setHorizontalHeaderLabels({QString(), tr("Name"), tr("Wert")});
    cxGGenerator = new QTableView(this);
    cxGGenerator->setObjectName(QStringLiteral("cxGGenerator"));
    cxGGenerator->setModel(generatorModel);
    cxGGenerator->verticalHeader()->hide();
    cxGGenerator->setColumnWidth(0, 44);
    cxGGenerator->setColumnWidth(1, 495);
    cxGGenerator->setColumnWidth(2, 282);
    cxGGenerator->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(cxGGenerator, 1);
}

QList<QPushButton *> MainGeneratorTab::acceleratorButtons() const
{
    return {sbSetGen, sbGenExport, spGetGen};
}

void MainGeneratorTab::clearGeneratorList()
{
    generatorModel->removeRows(0, generatorModel->rowCount());
}
