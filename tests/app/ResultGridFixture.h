#pragma once

// The main window on a database with the table GRID_KUNDEN (12 rows: key,
// name, birth date, amount), on embedded Firebird or on MariaDB, and the
// user's keys and clicks on the console's result grid: what the result grid
// tests share.

#include "app/GuiTestSupport.h"
#include "app/TdmDaten.h"
#include "app/gui/MainSqlTab.h"
#include "app/gui/TfmMain.h"
#include "console/ConsoleSession.h"
#include "console/ResultSetModel.h"
#include "models/ColumnFilter.h"
#include "support/MariaDbTestServer.h"
#include "support/gui/WaitDialogStopper.h"
#include "ui/DataGrid.h"
#include "ui/GridFilterPopup.h"
#include "ui/GridFooter.h"
#include "ui/GridGroupPanel.h"
#include "ui/GridHeaderView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

enum class Backend { Firebird, MariaDb };

Q_DECLARE_METATYPE(Backend)

class ResultGridFixture
{
protected:
    // initTestCase_data(): one round per database.
    static void addBackendRows();
    // initTestCase(): the Firebird lock folder in the test's own folder.
    void prepareFolder();
    // init(), after the MariaDB round was skipped without a server.
    void openWindow();
    // cleanup().
    void closeWindow();

    // Runs a statement with the run button; the window is active again afterwards.
    void run(const QString &text);
    SqlConnection &connection() { return m_data->SQLConnection(); }
    MainSqlTab &tab() { return *m_window->tsSQL; }
    DataGrid &grid() { return *m_window->tsSQL->cxGShow; }
    // Keys go where the user's keys would: to the widget with the focus.
    QWidget *keyTarget();
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &text);
    // Puts the cursor on a cell with a mouse click.
    void clickCell(int row, int column);
    // KUNDEN_NR -> NAME of every row of the table, read from the database.
    QMap<int, QString> storedRows();
    QString shownText(int row, int column) { return grid().tableView()->model()->index(row, column).data().toString(); }
    static QLineEdit *openEditor();
    void addRows(int from, int to);
    // 60,000 more rows named "Name", keys 100 to 60,099.
    void addManyRows();
    // The horizontal extent of what is painted in a rectangle of the image
    // (pixels darker than the background), (-1, -1) when nothing is.
    static QPair<int, int> inkColumns(const QImage &image, const QRect &rect);

    QTemporaryDir m_dir;
    int m_number = 0;
    // A database of this program's own on the MariaDB server: the grid's
    // test programs run side by side and each recreates GRID_KUNDEN.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_mariaDb;
    std::unique_ptr<TdmDaten> m_data;
    std::unique_ptr<TfmMain> m_window;
};

inline void ResultGridFixture::addBackendRows()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("firebird") << Backend::Firebird;
    QTest::newRow("mariadb") << Backend::MariaDb;
}

inline void ResultGridFixture::prepareFolder()
{
    QVERIFY(m_dir.isValid());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
}

inline void ResultGridFixture::openWindow()
{
    QFETCH_GLOBAL(Backend, backend);
    const QStringList tables = {
        QStringLiteral("create table GRID_KUNDEN (KUNDEN_NR integer not null primary key, NAME varchar(40), "
                       "GEBURT date, BETRAG numeric(14,2))"),
    };
    TfmMainSettings settings{m_dir.filePath(QStringLiteral("quendra%1.ini").arg(++m_number)), QStringLiteral("tester")};
    m_window.reset();
    m_data = std::make_unique<TdmDaten>();
    m_window = std::make_unique<TfmMain>(*m_data, settings);
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (backend == Backend::Firebird) {
        const QString path = m_dir.filePath(QStringLiteral("grid%1.fdb").arg(m_number));
        GuiTestSupport::createFirebirdDatabase(path, tables);
        m_window->OpenFromEntry(QStringLiteral(".ib"), path);
    } else {
        if (!m_mariaDb)
            m_mariaDb = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("grid"));
        const QString connectionText = MariaDbTestServer::connectionText(m_mariaDb->name());
        SqlConnection admin;
        PrepareConnection(admin, QStringLiteral(".my"), connectionText);
        admin.open();
        admin.executeDirect(QStringLiteral("drop table if exists GRID_KUNDEN"));
        for (const QString &statement : tables)
            admin.executeDirect(statement);
        admin.close();
        m_window->OpenFromEntry(QStringLiteral(".my"), connectionText);
    }
    QVERIFY(connection().isOpen());
    for (int i = 1; i <= 12; ++i)
        connection().executeDirect(
            QStringLiteral("insert into GRID_KUNDEN values (%1, 'Name %1', '2001-02-%2', %3)")
                .arg(i)
                .arg(i, 2, 10, QChar(u'0'))
                .arg(QString::number(i * 1000 + 234) + QStringLiteral(".5")));
}

inline void ResultGridFixture::closeWindow()
{
    m_window.reset();
    m_data.reset();
}

inline void ResultGridFixture::run(const QString &text)
{
    tab().meSQL->setPlainText(text);
    QVERIFY(tab().sbSQLRun->isEnabled());
    tab().sbSQLRun->click();
    QVERIFY(!QApplication::activeModalWidget());
    // The offscreen platform gives the window back no activation after a wait window closed.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The widget keys go to. A wait window that showed while the grid read its
// rows (a slow build shows it where a fast one finishes first) leaves the
// main window without activation on the offscreen platform, which a desktop
// gives back: the window is activated again, and its focus widget returns.
inline QWidget *ResultGridFixture::keyTarget()
{
    if (!QApplication::focusWidget() && !QApplication::activeModalWidget()) {
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
    }
    return QApplication::focusWidget();
}

inline void ResultGridFixture::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = keyTarget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

inline void ResultGridFixture::type(const QString &text)
{
    // One character at a time: the first one opens the editor, which then has the focus.
    for (const QChar c : text) {
        QWidget *focus = keyTarget();
        QVERIFY(focus);
        // Latin-1 letters carry their upper case as key code, as a keyboard sends them.
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

inline void ResultGridFixture::clickCell(int row, int column)
{
    // The offscreen platform gives the window back no activation after a wait window closed.
    if (!m_window->isActiveWindow()) {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    QTableView *view = grid().tableView();
    view->scrollTo(view->model()->index(row, column));
    const QRect rect = view->visualRect(view->model()->index(row, column));
    QVERIFY(view->viewport()->rect().contains(rect.center()));
    // Through the window, as the platform delivers a click: it also moves the focus.
    QWidget *window = view->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, view->viewport()->mapTo(window, rect.center()));
    QCOMPARE(view->currentIndex().row(), row);
    QCOMPARE(view->currentIndex().column(), column);
    QVERIFY2(view->hasFocus(), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
}

inline QLineEdit *ResultGridFixture::openEditor()
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

inline QMap<int, QString> ResultGridFixture::storedRows()
{
    QMap<int, QString> rows;
    auto cursor = connection().openDirect(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN"));
    while (cursor->next())
        rows.insert(cursor->value(0).toInt(), cursor->value(1).toString());
    cursor->close();
    return rows;
}


inline void ResultGridFixture::addRows(int from, int to)
{
    for (int i = from; i <= to; ++i)
        connection().executeDirect(
            QStringLiteral("insert into GRID_KUNDEN (KUNDEN_NR, NAME) values (%1, 'Name %1')").arg(i));
}

inline void ResultGridFixture::addManyRows()
{
    QFETCH_GLOBAL(Backend, backend);
    connection().executeDirect(
        backend == Backend::Firebird
            ? QStringLiteral("insert into GRID_KUNDEN (KUNDEN_NR, NAME) "
                             "with recursive D(N) as (select 0 from rdb$database union all select N + 1 from D where N < 9) "
                             "select 100 + A.N + 10 * B.N + 100 * C.N + 1000 * E.N + 10000 * F.N, 'Name' "
                             "from D A, D B, D C, D E, D F where F.N < 6")
            : QStringLiteral("insert into GRID_KUNDEN (KUNDEN_NR, NAME) select seq + 100, 'Name' from seq_0_to_59999"));
}

inline QPair<int, int> ResultGridFixture::inkColumns(const QImage &image, const QRect &rect)
{
    int left = -1;
    int right = -1;
    for (int x = rect.left() + 1; x < rect.right() - 1; ++x) {
        for (int y = rect.top() + 2; y < rect.bottom() - 2; ++y) {
            if (qGray(image.pixel(x, y)) < 110) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

