// The console's result grid on results too big to walk on the window's
// thread, driven on the real window over the real result model on embedded
// Firebird and on MariaDB: a printout of more than 500 pages asks first; 60,000
// rows sort by header clicks (also while filtered), filter, search, sum and
// group through the wait window; stopping that work leaves the grid as it was.
#include "app/ResultGridFixture.h"

using ModalAnswers::answerMessageBox;

class TstGuiResultGridBig : public QObject, private ResultGridFixture
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addBackendRows(); }
    void initTestCase() { prepareFolder(); }
    void init()
    {
        QFETCH_GLOBAL(Backend, backend);
        if (backend == Backend::MariaDb)
            QUENDRA_SKIP_WITHOUT_MARIADB();
        openWindow();
    }
    void cleanup() { closeWindow(); }

    void printoutOfVeryManyPagesAsksFirst();
    void bigResultSortsFiltersSearchesSumsAndGroups();
    void stoppedWorkLeavesTheGridAsItWas_data();
    void stoppedWorkLeavesTheGridAsItWas();
};

void TstGuiResultGridBig::printoutOfVeryManyPagesAsksFirst()
{
    // 60,000 more rows: far more than 500 pages.
    addManyRows();
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN"));
    QString question;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerMessageBox(QMessageBox::No, &question, &icon);
    bool previewShown = false;
    QPointer<QTimer> previewWatch = ModalAnswers::whenModal([&](QWidget *modal) {
        if (!modal->inherits("QPrintPreviewDialog"))
            return false;
        previewShown = true;
        static_cast<QDialog *>(modal)->reject();
        return true;
    });
    tab().sbSqlPrint->click();
    const QRegularExpression asked(QStringLiteral("^Der Ausdruck umfasst etwa (\\d{1,3}(\\.\\d{3})*) Seiten\\. Trotzdem drucken\\?$"));
    const QRegularExpressionMatch match = asked.match(question);
    QVERIFY2(match.hasMatch(), qPrintable(question));
    QVERIFY(match.captured(1).remove(u'.').toInt() > 1000);
    QCOMPARE(icon, QMessageBox::Question);
    // "Nein": no preview, nothing laid out.
    QVERIFY(!previewShown);
    QVERIFY(!QApplication::activeModalWidget());
    delete previewWatch;
}

void TstGuiResultGridBig::bigResultSortsFiltersSearchesSumsAndGroups()
{
    // Every operation here reads its rows on the worker thread behind the wait window.
    addManyRows();
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    QCOMPARE(grid().model()->rowCount(), ResultSetModel::PacketRows);

    // Two clicks on the header: descending.
    QHeaderView *header = grid().tableView()->horizontalHeader();
    QWidget *window = header->window();
    const QPoint onFirst = header->viewport()->mapTo(window, QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onFirst);
    QCOMPARE(grid().model()->rowCount(), 60012);
    QCOMPARE(shownText(0, 0), QStringLiteral("1"));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onFirst);
    QCOMPARE(shownText(0, 0), QStringLiteral("60.099"));
    QCOMPARE(shownText(60011, 0), QStringLiteral("1"));

    // A filter value and its removal.
    tab().cbFilter->click();
    grid().setColumnFilter(1, ColumnFilter::valueList({QStringLiteral("Name 7")}, false));
    QCOMPARE(grid().tableView()->model()->rowCount(), 1);
    QCOMPARE(shownText(0, 0), QStringLiteral("7"));
    // Sorted while filtered: the filter's rows move along with the sort.
    grid().setColumnFilter(1, ColumnFilter::valueList({QStringLiteral("Name 7"), QStringLiteral("Name 12"),
                                                       QStringLiteral("Name")}, false));
    QCOMPARE(grid().tableView()->model()->rowCount(), 60002);
    grid().sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(grid().tableView()->model()->rowCount(), 60002);
    QCOMPARE(shownText(0, 0), QStringLiteral("7"));
    QCOMPARE(shownText(1, 0), QStringLiteral("12"));
    QCOMPARE(shownText(2, 0), QStringLiteral("100"));
    QCOMPARE(shownText(60001, 0), QStringLiteral("60.099"));
    grid().sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(shownText(0, 0), QStringLiteral("60.099"));
    QCOMPARE(shownText(60000, 0), QStringLiteral("12"));
    QCOMPARE(shownText(60001, 0), QStringLiteral("7"));
    grid().clearColumnFilter(1);
    QCOMPARE(grid().tableView()->model()->rowCount(), 60012);
    tab().cbFilter->click();

    // Incremental search finds a row far below the cursor.
    tab().cbIncrementalSearch->click();
    clickCell(0, 1);
    type(QStringLiteral("name 7"));
    QCOMPARE(shownText(grid().tableView()->currentIndex().row(), 0), QStringLiteral("7"));
    QCOMPARE(grid().incrementalSearchText(), QStringLiteral("name 7"));
    type(QStringLiteral("x")); // no row: refused, the cursor stays
    QCOMPARE(shownText(grid().tableView()->currentIndex().row(), 0), QStringLiteral("7"));
    tab().cbIncrementalSearch->click();

    // The footer counts and sums every row.
    tab().cbFooter->click();
    grid().setFooterSummary(0, SummaryKind::Sum);
    grid().setFooterSummary(1, SummaryKind::Count);
    QTRY_COMPARE(grid().footerText(1), QStringLiteral("60.012"));
    // 100 + ... + 60,099 and 1 + ... + 12.
    QTRY_COMPARE(grid().footerText(0), QStringLiteral("1.805.970.078"));
    tab().cbFooter->click();

    // Grouping by the name: "Name" and the twelve "Name n".
    grid().groupByColumn(1);
    QCOMPARE(grid().treeView()->model()->rowCount(), 13);
    grid().clearGrouping();
    QCOMPARE(grid().tableView()->model()->rowCount(), 60012);
}

void TstGuiResultGridBig::stoppedWorkLeavesTheGridAsItWas_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("progress");
    QTest::newRow("sort") << QStringLiteral("sort") << QStringLiteral("Die Zeilen werden sortiert");
    QTest::newRow("filter") << QStringLiteral("filter") << QStringLiteral("Die Zeilen werden durchgesehen");
    QTest::newRow("footer") << QStringLiteral("footer") << QStringLiteral("Die Zeilen werden durchgesehen");
    QTest::newRow("group") << QStringLiteral("group") << QStringLiteral("Die Zeilen werden durchgesehen");
}

void TstGuiResultGridBig::stoppedWorkLeavesTheGridAsItWas()
{
    QFETCH(QString, action);
    QFETCH(QString, progress);
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    if (action == QStringLiteral("footer"))
        tab().cbFooter->click();
    WaitDialogStopper stopper(*tab().waitDialog(), progress);
    if (action == QStringLiteral("sort"))
        grid().sortByColumn(0, Qt::DescendingOrder);
    else if (action == QStringLiteral("filter"))
        grid().setColumnFilter(1, ColumnFilter::valueList({QStringLiteral("Name 7")}, false));
    else if (action == QStringLiteral("footer"))
        grid().setFooterSummary(0, SummaryKind::Sum);
    else
        grid().groupByColumn(1);
    QVERIFY(stopper.pressed());
    QVERIFY(stopper.ticksWhileHeld() > 0);
    // As it was: the rows in their order, all of them, no sum, no groups.
    QCOMPARE(grid().tableView()->model()->rowCount(), 12);
    QCOMPARE(shownText(0, 0), QStringLiteral("1"));
    QCOMPARE(grid().sortColumn(), -1);
    QVERIFY(grid().groupColumns().isEmpty());
    QVERIFY(grid().activeView() == grid().tableView());
    QVERIFY(grid().footerText(0).isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}


QTEST_MAIN(TstGuiResultGridBig)
#include "tst_gui_resultgrid_big.moc"
