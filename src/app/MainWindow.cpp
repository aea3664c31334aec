/*
 * Sets up the main window frame with a title, a 1024×700 size and a status message.
 */
#include "app/MainWindow.h"

#include <QStatusBar>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(tr("Quendra"));
    resize(1024, 700);
    statusBar()->showMessage(tr("Keine Datenbank geöffnet"));
}
