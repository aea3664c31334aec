// Editing in the console's result grid, driven with real keys and mouse
// clicks on the real window over the real result model, on embedded
// Firebird and on MariaDB: Down on the last row appends a row, Insert gives
// an empty row, a row left empty is dropped, a value the cell cannot take is
// refused with a German message and the cell stays in edit mode, and a
// failed write-back names the server's reason. The looks and keys of the
// grid and the tab: right-aligned numbers with thousands separators, one
// Alt key per button, rows one line high, the filter buttons, Ctrl+End.
#include "app/ResultGridFixture.h"

using ModalAnswers::answerMessageBox;

class TstGuiResultGrid : public QObject, private ResultGridFixture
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

    void downOnTheLastRowAppendsARow();
    void appendedRowLeftEmptyIsDropped();
    void insertGivesAnEmptyRowForTyping();
    void insertedRowLeftEmptyIsDropped();
    void refusedValueKeepsTheEditorOpen_data();
    void refusedValueKeepsTheEditorOpen();
    void failedWriteNamesTheReason();

    void numbersAreRightAlignedWithSeparators();
    void ctrlEndReachesTheLastRow();
    void filterButtonsAreDrawnAndFilter();
    void headerDraggedOntoTheBoxGroups();
    void headerMenuKeepsTheBoxesInStep();
    void everyButtonHasItsOwnAltKey();
    void rowsAreOneLineHigh();
};

void TstGuiResultGrid::downOnTheLastRowAppendsARow()
{
    const QString statement = QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR");
    tab().meSQL->setPlainText(statement);
    run(statement);
    // The editor's text went into the history; the program must live on to keep it.
    QCOMPARE(tab().historyModel->rowCount(), 1);
    QCOMPARE(grid().model()->rowCount(), 12);
    clickCell(11, 0);
    grid().tableView()->setFocus();
    press(Qt::Key_Down);
    QCOMPARE(grid().model()->rowCount(), 13);
    QCOMPARE(grid().currentModelRow(), 12);
    QVERIFY(shownText(12, 0).isEmpty());

    type(QStringLiteral("40"));
    QVERIFY(openEditor());
    press(Qt::Key_Tab);
    type(QStringLiteral("Angehängt"));
    // Down on the new row posts it; it is the last row now, so a new one follows.
    press(Qt::Key_Return);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(storedRows().value(40), QStringLiteral("Angehängt"));
    QCOMPARE(storedRows().size(), 13);
    QCOMPARE(shownText(12, 0), QStringLiteral("40"));
    QCOMPARE(shownText(12, 1), QStringLiteral("Angehängt"));
    QCOMPARE(tab().historyModel->rowCount(), 1);
}

void TstGuiResultGrid::appendedRowLeftEmptyIsDropped()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    clickCell(11, 1);
    press(Qt::Key_Down);
    QCOMPARE(grid().model()->rowCount(), 13);
    QCOMPARE(grid().currentModelRow(), 12);
    // Back up without typing: the empty row goes, nothing is written.
    press(Qt::Key_Up);
    QCOMPARE(grid().model()->rowCount(), 12);
    QCOMPARE(grid().currentModelRow(), 11);
    QCOMPARE(shownText(11, 1), QStringLiteral("Name 12"));
    QCOMPARE(storedRows().size(), 12);
    // Down again, and again on the still empty new row: still just one new row.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(grid().model()->rowCount(), 13);
    QCOMPARE(storedRows().size(), 12);
}

void TstGuiResultGrid::insertGivesAnEmptyRowForTyping()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    clickCell(8, 1); // ID 9
    press(Qt::Key_Insert);
    // The new row takes the place of the current one, which moves down; both are shown.
    QCOMPARE(grid().tableView()->model()->rowCount(), 13);
    QCOMPARE(grid().currentModelRow(), 8);
    QVERIFY(shownText(8, 0).isEmpty());
    QVERIFY(shownText(8, 1).isEmpty());
    QCOMPARE(shownText(9, 0), QStringLiteral("9"));
    QCOMPARE(grid().tableView()->currentIndex().row(), 8);

    // Typing goes into the new row, not into another one.
    clickCell(8, 0);
    type(QStringLiteral("77"));
    press(Qt::Key_Tab);
    type(QStringLiteral("Eingefügt"));
    press(Qt::Key_Down);
    QVERIFY(!QApplication::activeModalWidget());

    QMap<int, QString> expected;
    for (int i = 1; i <= 12; ++i)
        expected.insert(i, QStringLiteral("Name %1").arg(i));
    expected.insert(77, QStringLiteral("Eingefügt"));
    QCOMPARE(storedRows(), expected);
    QCOMPARE(shownText(8, 0), QStringLiteral("77"));
    QCOMPARE(shownText(9, 0), QStringLiteral("9"));

    // "Zählen" counts every row shown.
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    tab().sbSQLCount->click();
    QCOMPARE(text, QStringLiteral("Die Ergebnismenge umfasst 13 Records"));
}

void TstGuiResultGrid::insertedRowLeftEmptyIsDropped()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    clickCell(3, 1);
    press(Qt::Key_Insert);
    QCOMPARE(grid().tableView()->model()->rowCount(), 13);
    press(Qt::Key_Down);
    QCOMPARE(grid().tableView()->model()->rowCount(), 12);
    QCOMPARE(shownText(3, 1), QStringLiteral("Name 4"));
    QCOMPARE(grid().currentModelRow(), 3);
    // Typing now edits the row under the cursor, ID 4.
    type(QStringLiteral("x"));
    press(Qt::Key_Return);
    QCOMPARE(storedRows().value(4), QStringLiteral("x"));
    QCOMPARE(storedRows().size(), 12);
}

void TstGuiResultGrid::refusedValueKeepsTheEditorOpen_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("leaveKey");
    QTest::newRow("31.02.2020, Enter") << 2 << QStringLiteral("31.02.2020") << QStringLiteral("Ungültiges Datum")
                                       << int(Qt::Key_Return);
    QTest::newRow("date, Down") << 2 << QStringLiteral("gestern") << QStringLiteral("Ungültiges Datum")
                                << int(Qt::Key_Down);
    QTest::newRow("text in a number, Tab") << 0 << QStringLiteral("zwölf") << QStringLiteral("Ungültige Zahl")
                                           << int(Qt::Key_Tab);
    QTest::newRow("text in a decimal, Up") << 3 << QStringLiteral("1,2,3") << QStringLiteral("Ungültige Zahl")
                                           << int(Qt::Key_Up);
    // -1: a click on another row.
    QTest::newRow("text in a number, click") << 0 << QStringLiteral("x1") << QStringLiteral("Ungültige Zahl") << -1;
}

void TstGuiResultGrid::refusedValueKeepsTheEditorOpen()
{
    QFETCH(int, column);
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(int, leaveKey);
    run(QStringLiteral("select KUNDEN_NR, NAME, GEBURT, BETRAG from GRID_KUNDEN order by KUNDEN_NR"));
    const QString before = shownText(4, column);
    clickCell(4, column);
    type(input.left(1));
    QLineEdit *editor = openEditor();
    QVERIFY(editor);
    editor->selectAll();
    type(input);
    QCOMPARE(editor->text(), input);

    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerMessageBox(QMessageBox::Ok, &text, &icon);
    if (leaveKey >= 0) {
        press(Qt::Key(leaveKey));
    } else {
        QTableView *view = grid().tableView();
        QWidget *window = view->window();
        const QRect other = view->visualRect(view->model()->index(7, 1));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, view->viewport()->mapTo(window, other.center()));
    }
    QTRY_COMPARE(text, message);
    QCOMPARE(icon, QMessageBox::Critical);
    // Still editing the same cell, with the text as typed; nothing was written.
    QCOMPARE(grid().tableView()->currentIndex().row(), 4);
    QCOMPARE(grid().tableView()->currentIndex().column(), column);
    QVERIFY(grid().tableView()->isEditing());
    // The editor has the keys again once the window is active again.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
    QCOMPARE(editor->text(), input);
    QCOMPARE(storedRows().value(5), QStringLiteral("Name 5"));

    // Escape gives the old value back.
    press(Qt::Key_Escape);
    QVERIFY(!grid().tableView()->isEditing());
    QCOMPARE(shownText(4, column), before);
    QVERIFY(!tab().session()->result().isReadOnly());
}

void TstGuiResultGrid::failedWriteNamesTheReason()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    // Key 3 onto key 2: the server refuses the duplicate.
    clickCell(2, 0);
    type(QStringLiteral("2"));
    openEditor()->selectAll();
    type(QStringLiteral("2"));
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    press(Qt::Key_Return);
    QTRY_VERIFY(!text.isEmpty());
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Diese Datenmenge kann nicht bearbeitet werden"));
    QFETCH_GLOBAL(Backend, backend);
    const QString reason = backend == Backend::Firebird ? QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")
                                                        : QStringLiteral("Duplicate entry '2'");
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(shownText(2, 0), QStringLiteral("3"));
    QCOMPARE(storedRows().size(), 12);
}


void TstGuiResultGrid::numbersAreRightAlignedWithSeparators()
{
    run(QStringLiteral("select KUNDEN_NR, NAME, BETRAG from GRID_KUNDEN order by KUNDEN_NR"));
    QCOMPARE(shownText(0, 2), QStringLiteral("1.234,50"));
    QCOMPARE(shownText(11, 2), QStringLiteral("12.234,50"));
    QCOMPARE(shownText(11, 1), QStringLiteral("Name 12"));

    // Painted: the number ends at the right edge of its cell, the name starts at the left.
    QTableView *view = grid().tableView();
    grid().setColumnWidth(2, 200);
    grid().setColumnWidth(1, 200);
    const QImage image = view->viewport()->grab().toImage();
    const QRect number = view->visualRect(view->model()->index(0, 2));
    const QPair<int, int> numberInk = inkColumns(image, number);
    QVERIFY(numberInk.first > 0);
    QVERIFY2(number.right() - numberInk.second < 15 && numberInk.first - number.left() > 100,
             qPrintable(QStringLiteral("%1..%2 in %3..%4").arg(numberInk.first).arg(numberInk.second)
                            .arg(number.left()).arg(number.right())));
    const QRect name = view->visualRect(view->model()->index(0, 1));
    const QPair<int, int> nameInk = inkColumns(image, name);
    QVERIFY(nameInk.first > 0 && nameInk.first - name.left() < 15);

    // The editor shows the number without separators.
    clickCell(0, 2);
    press(Qt::Key_F2);
    QVERIFY(openEditor());
    QCOMPARE(openEditor()->text(), QStringLiteral("1234,50"));
    press(Qt::Key_Escape);

    // The footer's sum, with separators.
    tab().cbFooter->click();
    QVERIFY(grid().footerVisible());
    GridFooter *footer = grid().footer();
    const QPoint inSum = footer->cellRect(2).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inSum, footer->mapToGlobal(inSum));
    QApplication::sendEvent(footer, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *sum = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Summe"))
            sum = action;
    QVERIFY(sum);
    sum->trigger();
    menu->close();
    QTRY_COMPARE(grid().footerText(2), QStringLiteral("80.814,00"));
}

void TstGuiResultGrid::ctrlEndReachesTheLastRow()
{
    addRows(13, 250);
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    QCOMPARE(grid().model()->rowCount(), ResultSetModel::PacketRows);
    clickCell(0, 1);
    press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid().model()->rowCount(), 250);
    QCOMPARE(grid().currentModelRow(), 249);
    QCOMPARE(shownText(grid().tableView()->currentIndex().row(), 0), QStringLiteral("250"));
    QVERIFY(!grid().model()->canFetchMore({}));
}

void TstGuiResultGrid::filterButtonsAreDrawnAndFilter()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    auto *header = static_cast<GridHeaderView *>(grid().tableView()->horizontalHeader());
    const QRect button = header->filterButtonRect(1);
    QVERIFY(button.isNull());
    const QImage without = header->grab().toImage();

    tab().cbFilter->click();
    QVERIFY(grid().columnFilterEnabled());
    QTRY_VERIFY(header->filterButtonsVisible());
    const QRect shown = header->filterButtonRect(1);
    QVERIFY(!shown.isNull());
    const QImage with = header->grab().toImage();
    // The button is drawn: its arrow is there, where the plain header had none.
    QVERIFY(inkColumns(with, shown).first >= 0);
    QCOMPARE(inkColumns(without, shown).first, -1);

    // A click on the button opens the value list; a value filters the rows.
    QWidget *window = header->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, header->viewport()->mapTo(window, shown.center()));
    QTRY_VERIFY(grid().filterPopup() && grid().filterPopup()->isVisible());
    QVERIFY(grid().filterPopup()->choose(QStringLiteral("Name 7")));
    QTRY_COMPARE(grid().tableView()->model()->rowCount(), 1);
    QCOMPARE(shownText(0, 0), QStringLiteral("7"));
    // The active filter is marked: its button looks different from the others'.
    const QImage marked = header->grab().toImage();
    QVERIFY(marked.copy(header->filterButtonRect(1)) != with.copy(shown));
    QCOMPARE(marked.copy(header->filterButtonRect(0)), with.copy(header->filterButtonRect(0)));

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, header->viewport()->mapTo(window, shown.center()));
    QTRY_VERIFY(grid().filterPopup() && grid().filterPopup()->isVisible());
    QVERIFY(grid().filterPopup()->choose(GridFilterPopup::allText()));
    QTRY_COMPARE(grid().tableView()->model()->rowCount(), 12);
}

void TstGuiResultGrid::headerDraggedOntoTheBoxGroups()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    tab().cbGrouping->click();
    GridGroupPanel *box = grid().groupPanel();
    QTRY_VERIFY(box->isVisible());
    QHeaderView *header = grid().tableView()->horizontalHeader();
    grid().setColumnWidth(1, 140);
    QWidget *window = header->window();
    const QPoint from = header->viewport()->mapTo(
        window, QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    const QPoint onBox = box->mapTo(window, box->rect().center());
    const QPoint between = QPoint(from.x(), (from.y() + onBox.y()) / 2);

    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
    // The drag runs its own loop: the rest of the gesture comes from there.
    QTimer::singleShot(0, this, [&] {
        QTest::mouseMove(window->windowHandle(), onBox);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, onBox);
    });
    QTest::mouseMove(window->windowHandle(), QPoint(from.x(), from.y() - 3));
    QTest::mouseMove(window->windowHandle(), between);
    QTRY_COMPARE(grid().groupColumns(), QList<int>{1});
    QVERIFY(box->shownText().contains(QStringLiteral("Name")));

    // Ungrouping by the box's button shows the column again, with its width.
    QPushButton *ungroup = box->findChild<QPushButton *>();
    QVERIFY(ungroup);
    ungroup->click();
    QVERIFY(grid().groupColumns().isEmpty());
    QVERIFY(!grid().tableView()->horizontalHeader()->isSectionHidden(1));
    QCOMPARE(grid().columnWidth(1), 140);
}

void TstGuiResultGrid::headerMenuKeepsTheBoxesInStep()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    QHeaderView *header = grid().tableView()->horizontalHeader();
    const auto menuAction = [&](const QString &text) -> QAction * {
        const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    };
    for (QCheckBox *box : {tab().cbGrouping, tab().cbFooter}) {
        const QString entry = box == tab().cbGrouping ? QStringLiteral("Gruppierungsfeld") : QStringLiteral("Summenzeile");
        QAction *action = menuAction(entry);
        QVERIFY2(action, qPrintable(entry));
        QVERIFY(!action->isChecked());
        action->trigger();
        QApplication::activePopupWidget()->close();
        QVERIFY2(box->isChecked(), qPrintable(entry));
        action = menuAction(entry);
        QVERIFY(action && action->isChecked());
        action->trigger();
        QApplication::activePopupWidget()->close();
        QVERIFY2(!box->isChecked(), qPrintable(entry));
    }
}

void TstGuiResultGrid::everyButtonHasItsOwnAltKey()
{
    run(QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN order by KUNDEN_NR"));
    // The tab's buttons and the menu bar: no letter twice.
    QStringList captions;
    for (QPushButton *button : tab().acceleratorButtons())
        captions << button->text();
    for (QAction *menu : m_window->menuBar()->actions())
        captions << menu->text();
    QMap<QChar, QString> letters;
    for (const QString &caption : std::as_const(captions)) {
        const qsizetype amp = caption.indexOf(u'&');
        if (amp < 0 || amp + 1 >= caption.size())
            continue;
        const QChar letter = caption[amp + 1].toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(letters.value(letter) + QStringLiteral(" / ") + caption));
        letters.insert(letter, caption);
    }

    // Alt+X opens the XML export, Alt+U the print preview.
    QString seen;
    ModalAnswers::whenModal([&](QWidget *modal) {
        seen = modal->windowTitle();
        static_cast<QDialog *>(modal)->reject();
        return true;
    });
    QTest::keyClick(m_window.get(), Qt::Key_X, Qt::AltModifier);
    QTRY_COMPARE(seen, QStringLiteral("Exportieren ..."));
    seen.clear();
    bool previewShown = false;
    ModalAnswers::whenModal([&](QWidget *modal) {
        previewShown = modal->inherits("QPrintPreviewDialog");
        static_cast<QDialog *>(modal)->reject();
        return true;
    });
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(previewShown);
}

void TstGuiResultGrid::rowsAreOneLineHigh()
{
    QFETCH_GLOBAL(Backend, backend);
    const QString twoLines = backend == Backend::Firebird ? QStringLiteral("'Zeile 1' || ascii_char(10) || 'Zeile 2'")
                                                          : QStringLiteral("concat('Zeile 1', char(10), 'Zeile 2')");
    connection().executeDirect(QStringLiteral("update GRID_KUNDEN set NAME = %1 where KUNDEN_NR = 1").arg(twoLines));
    const QString longStatement = QStringLiteral("select KUNDEN_NR, NAME from GRID_KUNDEN where NAME <> '%1' order by KUNDEN_NR")
                                      .arg(QString(260, u'x'));
    run(longStatement);
    QTableView *view = grid().tableView();
    const int line = view->fontMetrics().height();
    QVERIFY2(view->rowHeight(0) < line * 2, qPrintable(QString::number(view->rowHeight(0))));
    QCOMPARE(view->rowHeight(0), view->rowHeight(1));

    tab().cbAutoRowHeight->click();
    QTRY_VERIFY(view->rowHeight(0) >= line * 2);
    tab().cbAutoRowHeight->click();
    QCOMPARE(view->rowHeight(0), view->rowHeight(1));
    QVERIFY(view->rowHeight(0) < line * 2);

    // The history row shows the statement shortened, its tooltip the whole of it.
    const QModelIndex entry = tab().historyModel->index(0, 0);
    QVERIFY(entry.data().toString().endsWith(QStringLiteral("...")));
    QCOMPARE(entry.data(Qt::ToolTipRole).toString(), longStatement);
}


QTEST_MAIN(TstGuiResultGrid)
#include "tst_gui_resultgrid.moc"
