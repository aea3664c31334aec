#pragma once

#include <QMainWindow>

// The program's main window. For now the frame only; tabs, menus and the
// opening of databases follow.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
