#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The controls of the "Generatoren " tab: the bar with the new value and the
// three buttons, and the generator list (check, name, value). Loading and
// setting generators come with the generator tab itself; the window empties
// the list when a database is opened or closed.
class MainGeneratorTab : public QWidget
{
    Q_OBJECT
public:
    explicit MainGeneratorTab(QWidget *parent = nullptr);

    QList<QPushButton *> acceleratorButtons() const;
    void clearGeneratorList();

    QLineEdit *edGenValue = nullptr;
    QPushButton *sbSetGen = nullptr;
    QPushButton *sbGenExport = nullptr;
    QPushButton *spGetGen = nullptr;
    QTableView *cxGGenerator = nullptr;
    QStandardItemModel *generatorModel = nullptr;
};
