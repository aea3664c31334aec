#pragma once

#include "tables/GeneratorList.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class ConsoleWaitDialog;
class DataGrid;
class QPushButton;
class QStandardItemModel;
class SqlConnection;
class TEnhEdit;

// The "Generatoren " tab: the bar with the new value and the three buttons
// over the generator list (check, name, value). A view over GeneratorList:
// the list's rows live only in this grid, loaded from the controller.
// Loading and setting run on a worker thread behind the wait window, whose
// "Abbrechen" ends them after the current generator.
class MainGeneratorTab : public QWidget
{
    Q_OBJECT
public:
    // Questions and messages of the tab's actions; tests answer them.
    struct Dialogs {
        // The export file chosen by the user, or empty when cancelled.
        std::function<QString()> exportFile;
        std::function<bool(const QString &question)> confirm;
        std::function<void(const QString &text, bool isError)> message;
    };

    explicit MainGeneratorTab(QWidget *parent = nullptr);
    ~MainGeneratorTab() override;

    // The connection the list is read from, and whether the tab is shown
    // (a hidden tab loads nothing).
    void bind(SqlConnection &connection, std::function<bool()> tabShown);
    void setDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }
    const Dialogs &dialogs() const { return m_dialogs; }

    QList<QPushButton *> acceleratorButtons() const;
    void clearGeneratorList();

    // "&Aktualisiere": enables the bar as the tab is shown or hidden, and
    // fills the list with the wait window shown. Throws the list query's
    // error (the list stays empty). Stopped by the user, it says so and
    // shows the generators read so far.
    void LoadGenerators();
    // "&Setzen".
    void SetGenerators();
    // "E&xport".
    void ExportGenerators();

    GeneratorList *generatorList() const { return m_list.get(); }
    // The wait window of loading and setting.
    ConsoleWaitDialog *waitDialog() const { return m_wait; }
    // Whether loading or setting runs.
    bool busy() const { return m_busy; }

    TEnhEdit *edGenValue = nullptr;
    QPushButton *sbSetGen = nullptr;
    QPushButton *sbGenExport = nullptr;
    QPushButton *spGetGen = nullptr;
    DataGrid *cxGGenerator = nullptr;
    QStandardItemModel *generatorModel = nullptr;

private:
    void showRows();
    void takeMarks();
    QString chooseExportFile();

    std::unique_ptr<GeneratorList> m_list;
    SqlConnection *m_connection = nullptr;
    std::function<bool()> m_tabShown;
    Dialogs m_dialogs;
    ConsoleWaitDialog *m_wait = nullptr;
    bool m_busy = false;
};
