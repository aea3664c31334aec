// The "SQL ausführen" tab on real widgets, on embedded Firebird and on
// MariaDB: a query fills the grid with captioned columns and edits are
// written back at once, a script asks on a failure and sums up, count,
// print and both exports with their dialogs and questions, and grid mode
// switched off by sorting and the option boxes until the next statement.
// Reading the rest of a long result for a sort or an option runs behind the
// wait window: the window keeps answering and "Abbrechen" stops it.
#include "app/GuiTestSupport.h"
#include "app/gui/MainSqlTab.h"
#include "app/TdmDaten.h"
#include "app/gui/TfmMain.h"
#include "console/ConsoleSession.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "console/ResultSetModel.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

// Each test function runs once per value, because initTestCase_data adds one global row per
// backend; init skips the MariaDB row when no test server is reachable.
enum class Backend { Firebird, MariaDb };

// Answers the modal windows a user action opens, one after the other, and
// records the text of every message box.
class ModalScript
{
public:
    using Handler = std::function<void(QWidget *)>;

    // Handlers are queued in the order the user action opens its modal windows; the polling timer
    // in start() gives each new modal window exactly one handler, first in, first out.
    void then(Handler handler) { m_handlers.push_back(std::move(handler)); }
    // Answers the next message box with the button of `which` and records its text.
    void box(QMessageBox::StandardButton which = QMessageBox::Ok)
    {
        then([this, which](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY2(box, qPrintable(modal->metaObject()->className()));
            texts << box->text();
            icons << box->icon();
            QAbstractButton *button = box->button(which);
            QVERIFY(button);
            button->click();
        });
    }
    // Presses Enter on the next message box, as a user who reads no further
    // does, and records its text and the button Enter chose.
    void enter(QString *chosen = nullptr)
    {
        then([this, chosen](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY2(box, qPrintable(modal->metaObject()->className()));
            texts << box->text();
            icons << box->icon();
            // Enter goes to the widget that has focus, as a real key press would; with no focused
            // child it goes to the box itself, so the box's default button decides the answer.
            QWidget *target = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(target, Qt::Key_Return);
            // keyClick is delivered at once, so if Enter pressed a button, clickedButton() already
            // names it; if no button was pressed, *chosen keeps its old value.
            if (chosen && box->clickedButton())
                *chosen = box->clickedButton()->text();
        });
    }
    // Types a file name into the export dialog and accepts it.
    void file(const QString &name)
    {
        then([name](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY2(dialog, qPrintable(modal->metaObject()->className()));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Exportieren ..."));
            // The lookup needs Qt's widget-based file dialog; with a native dialog there is no
            // such child and the QVERIFY fails.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(name);
            static_cast<QDialog *>(dialog)->accept();
        });
    }
    void start()
    {
        // The timer is polled from inside the modal window's own event loop, which the user action
        // starts and which still fires timers; every 5 ms it looks for a new modal widget.
        m_timer = new QTimer(qApp);
        m_timer->setInterval(5);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // m_last is a QPointer, so once a closed window is deleted it becomes null, and a new
            // window created at the same address is still seen as new. The same open window is
            // never handed to a second handler, even if the timer fires again while the first
            // handler is still running.
            if (!modal || modal == m_last || m_handlers.empty())
                return;
            m_last = modal;
            // The handler is taken off the queue before it runs. Handlers that spin the event loop
            // themselves, such as the QTRY_VERIFY in readingAllRowsCanBeStopped, let this lambda
            // run again inside them, and the queue must already be in its next state by then.
            Handler handler = std::move(m_handlers.front());
            m_handlers.pop_front();
            handler(modal);
        });
        m_timer->start();
    }
    // Tests check this after the action returns: every expected window really appeared and was
    // answered.
    bool done() const { return m_handlers.empty(); }
    // The timer is parented to qApp, not to the script, so it is released here through the event
    // loop; if it is already gone, the QPointer is null and nothing is done.
    ~ModalScript()
    {
        if (m_timer)
            m_timer->deleteLater();
    }

    // Filled in the order the boxes were answered; texts[i] and icons[i] belong to the same box.
    // box() and enter() append to both, and custom handlers append themselves, as
    // scriptAsksOnFailureAndSumsUp does.
    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    // Pending handlers; one is popped for each newly seen modal window.
    std::deque<Handler> m_handlers;
    QPointer<QWidget> m_last;
    QPointer<QTimer> m_timer;
};

} // namespace

// Needed so that QTest::addColumn<Backend> and QFETCH_GLOBAL can carry the enum in the test data.
Q_DECLARE_METATYPE(Backend)

class TstGuiSqlConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void queryFillsTheGridAndEditsAreWritten();
    void scriptAsksOnFailureAndSumsUp();
    void editorHelpTellsHowScriptsAreRead();
    void countSaysHowManyRows();
    void gridModeEndsUntilTheNextStatement();
    void printoutShowsTheRows();
    void exportsWriteTheirFiles();
    void joinCannotBeEdited();
    void enterKeepsWhatAQuestionWouldDestroy_data();
    void enterKeepsWhatAQuestionWouldDestroy();
    void longStatementCanBeStopped_data();
    void longStatementCanBeStopped();
    void readingAllRowsCanBeStopped_data();
    void readingAllRowsCanBeStopped();

private:
    void run(const QString &text);
    SqlConnection &connection() { return m_data->SQLConnection(); }

    QTemporaryDir m_dir;
    // Raised in every init and never reset, so each test row gets its own settings file and
    // Firebird database; the third init, for example, uses quendra3.ini and console3.fdb.
    int m_number = 0;
    QString m_database; // MariaDB: this test's own database
    // Declared before m_window, but init and cleanup reset the window first, because the window is
    // built on this data module.
    std::unique_ptr<TdmDaten> m_data;
    std::unique_ptr<TfmMain> m_window;
};

void TstGuiSqlConsole::initTestCase_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("firebird") << Backend::Firebird;
    QTest::newRow("mariadb") << Backend::MariaDb;
}

void TstGuiSqlConsole::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Puts embedded Firebird's lock files into the temporary folder, which is removed with m_dir.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
}

void TstGuiSqlConsole::init()
{
    QFETCH_GLOBAL(Backend, backend);
    // Before any window exists: a skip in init() is followed by no cleanup().
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const QStringList tables = {
        QStringLiteral("create table KUNDEN (KUNDEN_NR integer not null primary key, NAME varchar(40))"),
        QStringLiteral("create table AUFTRAG (NR integer not null primary key, KD integer)"),
    };
    // The second value is the user name given to the window's settings.
    TfmMainSettings settings{m_dir.filePath(QStringLiteral("quendra%1.ini").arg(++m_number)), QStringLiteral("tester")};
    // The window of a test that failed in init() is still there; it goes before its data module.
    m_window.reset();
    m_data = std::make_unique<TdmDaten>();
    m_window = std::make_unique<TfmMain>(*m_data, settings);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (backend == Backend::Firebird) {
        const QString path = m_dir.filePath(QStringLiteral("console%1.fdb").arg(m_number));
        GuiTestSupport::createFirebirdDatabase(path, tables);
        m_window->OpenFromEntry(QStringLiteral(".ib"), path);
    } else {
        // The test server's database, emptied of this test's tables.
        SqlConnection admin;
        // A separate admin connection, so the window's own connection opens on tables that are
        // already recreated. Dropping both tables gives every test the same start: 250 rows in
        // KUNDEN and one in AUFTRAG.
        PrepareConnection(admin, QStringLiteral(".my"), GuiTestSupport::mariaDbConnectionText());
        admin.open();
        admin.executeDirect(QStringLiteral("drop table if exists KUNDEN, AUFTRAG"));
        for (const QString &statement : tables)
            admin.executeDirect(statement);
        admin.close();
        m_window->OpenFromEntry(QStringLiteral(".my"), GuiTestSupport::mariaDbConnectionText());
    }
    QVERIFY(connection().isOpen());
    // KUNDEN_NR 1 to 250 with NAME "Name 1" to "Name 250". Later checks rely on these numbers: the
    // count of 250, the 50 rows deleted by "> 200", and "Name 250" in the printout.
    for (int i = 1; i <= 250; ++i)
        connection().executeDirect(QStringLiteral("insert into KUNDEN values (%1, 'Name %1')").arg(i));
    connection().executeDirect(QStringLiteral("insert into AUFTRAG values (1, 1)"));
}

void TstGuiSqlConsole::cleanup()
{
    // Window before data module, in the same order as in init.
    m_window.reset();
    m_data.reset();
}

void TstGuiSqlConsole::run(const QString &text)
{
    // The click runs the statement synchronously. Any question or dialog it raises opens a nested
    // event loop, so a ModalScript must be started before run() is called, or the test blocks.
    MainSqlTab &tab = *m_window->tsSQL;
    tab.meSQL->setPlainText(text);
    QVERIFY(tab.sbSQLRun->isEnabled());
    tab.sbSQLRun->click();
}

void TstGuiSqlConsole::queryFillsTheGridAndEditsAreWritten()
{
    MainSqlTab &tab = *m_window->tsSQL;
    // Before any result there is nothing to count, so the count button starts out disabled.
    QVERIFY(!tab.sbSQLCount->isEnabled());
    run(QStringLiteral("select * from KUNDEN order by KUNDEN_NR"));
    // No box for a query; the editor went into the history.
    QVERIFY(!QApplication::activeModalWidget());
    // A successful run empties the editor and stores the text in column 1 of the history, with the
    // new entry selected.
    QVERIFY(tab.meSQL->toPlainText().isEmpty());
    QCOMPARE(tab.historyModel->rowCount(), 1);
    QCOMPARE(tab.historyModel->item(0, 1)->text(), QStringLiteral("select * from KUNDEN order by KUNDEN_NR"));
    QCOMPARE(tab.cxSqlHistoryTV->currentIndex().row(), 0);
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
    for (QPushButton *button : {tab.sbSQLCount, tab.sbSqlPrint, tab.sbSQLExportCSV, tab.sbSQLExportXML})
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));

    DataGrid &grid = *tab.cxGShow;
    QVERIFY(grid.sortThroughSource());
    QVERIFY(grid.gridMode());
    QCOMPARE(grid.activeHeader()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kunden_nr"));
    QCOMPARE(grid.activeHeader()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // Only the first packet is held while grid mode is on.
    QCOMPARE(grid.model()->rowCount(), ResultSetModel::PacketRows);

    // An edit of the second row is written back as soon as the row is posted.
    QAbstractItemView *view = grid.activeView();
    // Row 1 is KUNDEN_NR 2 because the query orders by KUNDEN_NR, so the check below reads
    // KUNDEN_NR = 2.
    const QModelIndex cell = view->model()->index(1, 1);
    QVERIFY(view->model()->setData(cell, QStringLiteral("Geändert")));
    QVERIFY(grid.postRow());
    QVERIFY(!QApplication::activeModalWidget());
    // Read back over the window's own connection, so the change is seen in the database and not
    // only in the model.
    auto cursor = connection().openDirect(QStringLiteral("select NAME from KUNDEN where KUNDEN_NR = 2"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).toString(), QStringLiteral("Geändert"));
    cursor->close();
}

void TstGuiSqlConsole::scriptAsksOnFailureAndSumsUp()
{
    MainSqlTab &tab = *m_window->tsSQL;
    ModalScript answers;
    // While the question is shown, the failing statement is selected in the editor.
    QString selectedWhileAsked;
    // Queued first, this answers the failure question with Yes, which goes on with the script; the
    // box() after it answers the summary with Ok.
    answers.then([&](QWidget *modal) {
        selectedWhileAsked = tab.meSQL->textCursor().selectedText();
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        answers.texts << box->text();
        answers.icons << box->icon();
        box->button(QMessageBox::Yes)->click();
    });
    answers.box();
    answers.start();
    // Three statements: an update that succeeds; the failing update, whose comment line belongs to
    // it; and a delete of KUNDEN_NR 201 to 250, which is 50 rows. The summary counts 2 statements
    // executed, so the failed one is not among them.
    run(QStringLiteral("update KUNDEN set NAME = 'a' where KUNDEN_NR = 1;\n"
                       "-- Tabelle gibt es nicht\n"
                       "update GIBTS_NICHT set A = 1;\n"
                       "delete from KUNDEN where KUNDEN_NR > 200"));
    QVERIFY(answers.done());
    // QTextCursor::selectedText returns line breaks as U+2029. The selection runs from the comment
    // line to the end of the statement and leaves out the semicolon.
    QCOMPARE(selectedWhileAsked, QStringLiteral("-- Tabelle gibt es nicht\u2029update GIBTS_NICHT set A = 1"));
    QCOMPARE(answers.texts.size(), 2);
    QVERIFY2(answers.texts[0].startsWith(QStringLiteral("Im Sql Nr. 2 (Zeile 2) ist ein folgender Fehler aufgetreten:")),
             qPrintable(answers.texts[0]));
    QCOMPARE(answers.icons[0], QMessageBox::Question);
    // The summary lines are separated by '\r': the headline, a line for statement 1 (left
    // unchecked here), the failure, and the delete's 50 records.
    const QStringList lines = answers.texts[1].split(u'\r');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Es wurden 2 Sql's ausgeführt:"));
    QCOMPARE(lines[2], QStringLiteral("Sql Nr. 2 (Zeile 2): Fehler bei der Ausführung"));
    QVERIFY2(lines[3].startsWith(QStringLiteral("SQL erfolgreich: 50 Records in ")), qPrintable(lines[3]));
    QCOMPARE(answers.icons[1], QMessageBox::Information);
    QVERIFY(m_window->statusBar()->currentMessage().startsWith(QStringLiteral("2: SQL erfolgreich: 50 Records")));
    QVERIFY(tab.meSQL->toPlainText().isEmpty());
    // Still one history entry: the script added one, and the failing single statement below adds
    // none.
    QCOMPARE(tab.historyModel->rowCount(), 1);
    // No result: nothing to count or export.
    QVERIFY(!tab.sbSQLCount->isEnabled());
    QVERIFY(!tab.sbSQLExportCSV->isEnabled());

    // A single failing statement shows an error box and keeps the editor.
    ModalScript error;
    error.box();
    error.start();
    run(QStringLiteral("\n\n  update GIBTS_NICHT set A = 1;  \n"));
    QVERIFY(error.done());
    QCOMPARE(error.icons.value(0), QMessageBox::Critical);
    QVERIFY(error.texts.value(0).startsWith(QStringLiteral("Das SQL konnte nicht ausgeführt werden:")));
    QCOMPARE(tab.meSQL->toPlainText(), QStringLiteral("\n\n  update GIBTS_NICHT set A = 1;  \n"));
    QCOMPARE(tab.meSQL->textCursor().selectedText(), QStringLiteral("update GIBTS_NICHT set A = 1"));
    QCOMPARE(tab.historyModel->rowCount(), 1);
}

// Shift+F1 on the editor explains the reading rules the run follows.
void TstGuiSqlConsole::editorHelpTellsHowScriptsAreRead()
{
    MainSqlTab &tab = *m_window->tsSQL;
    const QString help = tab.meSQL->whatsThis();
    for (const char *rule : {"/begin/ \u2026 /end/", "SET TERM x ;", "DELIMITER x", "nur mit GO", "nur mit \u201E/\u201C",
                             "\u201E--\u201C bis zum Zeilenende", "COMMIT und ROLLBACK"})
        QVERIFY2(help.contains(QString::fromUtf8(rule)), rule);
}

void TstGuiSqlConsole::countSaysHowManyRows()
{
    MainSqlTab &tab = *m_window->tsSQL;
    run(QStringLiteral("select * from KUNDEN"));
    // The cursor is put on model row 5 first, to show that counting, which reads all 250 rows,
    // leaves it there.
    tab.cxGShow->setCurrentModelRow(5, 1);
    ModalScript answers;
    answers.box();
    answers.start();
    tab.sbSQLCount->click();
    QVERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{QStringLiteral("Die Ergebnismenge umfasst 250 Records")});
    QCOMPARE(tab.cxGShow->currentModelRow(), 5);
    QCOMPARE(tab.cxGShow->model()->rowCount(), 250);
}

void TstGuiSqlConsole::gridModeEndsUntilTheNextStatement()
{
    MainSqlTab &tab = *m_window->tsSQL;
    DataGrid &grid = *tab.cxGShow;
    const QString query = QStringLiteral("select * from KUNDEN");

    run(query);
    // Sorting through the source needs every row, so it ends grid mode and reads all 250.
    grid.sortByColumn(1, Qt::DescendingOrder);
    QVERIFY(!grid.gridMode());
    QCOMPARE(grid.model()->rowCount(), 250);
    run(query);
    QVERIFY(grid.gridMode());

    // Each option box, once checked, also reads every row and leaves grid mode.
    for (QCheckBox *box : {tab.cbFooter, tab.cbIncrementalSearch, tab.cbFilter}) {
        run(query);
        QVERIFY(grid.gridMode());
        box->click();
        QVERIFY2(!grid.gridMode(), qPrintable(box->text()));
        QCOMPARE(grid.model()->rowCount(), 250);
        // Unchecking does not bring grid mode back; the next statement does,
        // unless "Filter" is checked.
        box->click();
        QVERIFY(!grid.gridMode());
    }
    // With "Filter" still checked at run time, the new result starts outside grid mode.
    tab.cbFilter->click();
    run(query);
    QVERIFY(!grid.gridMode());
    tab.cbFilter->click();
    run(query);
    QVERIFY(grid.gridMode());

    // Incremental search switches editing off and on again.
    tab.cbIncrementalSearch->click();
    QVERIFY(!grid.editingEnabled());
    QVERIFY(!grid.insertDeleteEnabled());
    tab.cbIncrementalSearch->click();
    QVERIFY(grid.editingEnabled());
}

void TstGuiSqlConsole::printoutShowsTheRows()
{
    // A missing pdftotext fails the test rather than skipping it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext fehlt (poppler-utils)");
    MainSqlTab &tab = *m_window->tsSQL;
    run(QStringLiteral("select * from KUNDEN order by KUNDEN_NR"));

    // The button opens the print preview.
    ModalScript preview;
    preview.then([](QWidget *modal) {
        QVERIFY2(qobject_cast<QPrintPreviewDialog *>(modal), qPrintable(modal->metaObject()->className()));
        qobject_cast<QDialog *>(modal)->reject();
    });
    preview.start();
    tab.sbSqlPrint->click();
    QVERIFY(preview.done());

    // What the preview shows, rendered to PDF: every row, not just the first packet.
    const QString pdf = m_dir.filePath(QStringLiteral("druck%1.pdf").arg(m_number));
    {
        // The block ends the writer before pdftotext reads the file, so the PDF is complete.
        QPdfWriter writer(pdf);
        QVERIFY(tab.cxGShow->print(&writer));
    }
    QProcess text;
    // "-layout" keeps the table's columns apart, and "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(printed.contains(QStringLiteral("Kunden_nr")));
    QVERIFY(printed.contains(QStringLiteral("Name 1")));
    // "Name 250" lies beyond the first packet, because 250 rows make three packets, as the last
    // test notes. So the printout read the whole result.
    QVERIFY(printed.contains(QStringLiteral("Name 250")));
}

void TstGuiSqlConsole::exportsWriteTheirFiles()
{
    MainSqlTab &tab = *m_window->tsSQL;
    run(QStringLiteral("select * from KUNDEN order by KUNDEN_NR"));
    const QString csv = m_dir.filePath(QStringLiteral("ausgabe%1").arg(m_number));
    ModalScript csvAnswers;
    // Queued in the order the export asks: the file dialog, the field-names question, then the
    // completion box.
    csvAnswers.file(csv);
    csvAnswers.box(QMessageBox::No); // no field names
    csvAnswers.box();
    csvAnswers.start();
    tab.sbSQLExportCSV->click();
    QVERIFY(csvAnswers.done());
    QCOMPARE(csvAnswers.texts.value(0), QStringLiteral("Soll die Exportdateien als erste Zeile die Feldnamen enthalten?"));
    QCOMPARE(csvAnswers.texts.value(1), QStringLiteral("Das Exportieren ist abgeschlossen."));
    QFile file(csv + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No header line was asked for, so the file starts with the first row's KUNDEN_NR and the
    // separator.
    QVERIFY(file.readAll().startsWith("1;"));
    file.close();

    // A name without extension gets ".xml"; an existing file is replaced only after Yes.
    const QString xml = m_dir.filePath(QStringLiteral("paket%1").arg(m_number));
    const QString xmlFile = xml + QStringLiteral(".xml");
    ModalScript first;
    first.file(xml);
    first.box();
    first.start();
    tab.sbSQLExportXML->click();
    QVERIFY(first.done());
    QCOMPARE(first.texts, QStringList{QStringLiteral("Das Exportieren ist abgeschlossen.")});
    QVERIFY(QFile::exists(xmlFile));
    // Shrinking the file to 3 bytes marks it: an unchanged size after No shows it was kept, and
    // more than 1000 bytes after Yes shows it was rewritten.
    QVERIFY(QFile::resize(xmlFile, 3));

    ModalScript refused;
    refused.file(xml);
    // After No the export ends at once: only the file dialog and this question appear, with no
    // completion box.
    refused.box(QMessageBox::No);
    refused.start();
    tab.sbSQLExportXML->click();
    QVERIFY(refused.done());
    QCOMPARE(refused.texts, QStringList{QStringLiteral("Die Datei %1 existiert bereits. Soll sie überschrieben werden?")
                                            .arg(xmlFile)});
    QCOMPARE(QFileInfo(xmlFile).size(), 3);

    ModalScript agreed;
    agreed.file(xml);
    agreed.box(QMessageBox::Yes);
    agreed.box();
    agreed.start();
    tab.sbSQLExportXML->click();
    QVERIFY(agreed.done());
    QVERIFY(QFileInfo(xmlFile).size() > 1000);
    QVERIFY(QFile::exists(xml + QStringLiteral(".xml")));
}

void TstGuiSqlConsole::enterKeepsWhatAQuestionWouldDestroy_data()
{
    QTest::addColumn<QString>("question");
    QTest::newRow("Export überschreiben") << QStringLiteral("overwrite");
    QTest::newRow("Datensatz löschen") << QStringLiteral("delete");
}

void TstGuiSqlConsole::enterKeepsWhatAQuestionWouldDestroy()
{
    QFETCH(QString, question);
    MainSqlTab &tab = *m_window->tsSQL;
    run(QStringLiteral("select * from KUNDEN order by KUNDEN_NR"));
    ModalScript answers;
    QString chosen;
    const QString existing = m_dir.filePath(QStringLiteral("vorhanden%1.csv").arg(m_number));
    if (question == QStringLiteral("overwrite")) {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("alt\r\n");
        file.close();
        answers.file(existing);
        answers.box(QMessageBox::No); // no field names
        answers.enter(&chosen);
        // Answers what a Yes would bring ("Das Exportieren ist abgeschlossen."),
        // so that a wrong default fails the test instead of hanging it.
        answers.box();
        answers.start();
        tab.sbSQLExportCSV->click();
        // mid(1) skips the field-names question; the overwrite question is then the only box, so
        // no completion box followed.
        QCOMPARE(answers.texts.mid(1), QStringList{QStringLiteral("Die Datei %1 existiert bereits. Soll sie "
                                                                  "überschrieben werden?").arg(existing)});
        QFile kept(existing);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("alt\r\n"));
    } else {
        DataGrid &grid = *tab.cxGShow;
        QTableView *view = grid.tableView();
        // Focus, current cell and a selected row 0 make Ctrl+Delete ask about KUNDEN_NR 1.
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 1));
        view->selectRow(0);
        answers.enter(&chosen);
        answers.box();
        answers.start();
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        // Waits, spinning the event loop, until the delete question has been recorded; a second
        // text would mean a Yes had deleted the row.
        QTRY_COMPARE(answers.texts.size(), 1);
        QCOMPARE(answers.texts.first(), QStringLiteral("Datensatz löschen?"));
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("1"));
        auto cursor = connection().openDirect(QStringLiteral("select count(*) from KUNDEN"));
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0).toLongLong(), 250);
        cursor->close();
    }
    QCOMPARE(chosen, QStringLiteral("&Nein"));
}

void TstGuiSqlConsole::joinCannotBeEdited()
{
    MainSqlTab &tab = *m_window->tsSQL;
    // Reads from two tables, which the grid refuses to write back.
    run(QStringLiteral("select K.KUNDEN_NR, K.NAME, A.NR from KUNDEN K join AUFTRAG A on A.KD = K.KUNDEN_NR"));
    DataGrid &grid = *tab.cxGShow;
    QAbstractItemView *view = grid.activeView();
    ModalScript answers;
    answers.box();
    answers.start();
    QVERIFY(view->model()->setData(view->model()->index(0, 1), QStringLiteral("x")));
    // The failed post shows one box, answered by the box() queued above.
    QVERIFY(!grid.postRow());
    QVERIFY(answers.done());
    // The fixed text, and below it why.
    QCOMPARE(answers.texts.size(), 1);
    // The refusal's text has two lines separated by '\n': the fixed headline and the reason.
    const QStringList lines = answers.texts[0].split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Diese Datenmenge kann nicht bearbeitet werden"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("Die Abfrage liest nicht aus genau einer Tabelle")), qPrintable(lines[1]));
    // After the refusal the cell shows the old value again and is no longer editable.
    QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("Name 1"));
    QVERIFY(!(view->model()->flags(view->model()->index(0, 1)) & Qt::ItemIsEditable));
}

void TstGuiSqlConsole::longStatementCanBeStopped_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("Esc") << true;
}

void TstGuiSqlConsole::longStatementCanBeStopped()
{
    QFETCH(bool, escape);
    QFETCH_GLOBAL(Backend, backend);
    MainSqlTab &tab = *m_window->tsSQL;
    // Both statements run far longer than the test. MariaDB sleeps for 30 seconds; the Firebird
    // statement counts a four-way cross join of rdb$types.
    const QString statement = backend == Backend::MariaDb
        ? QStringLiteral("select sleep(30)")
        : QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
    ModalScript answers;
    bool sawElapsedTime = false;
    // Runs while the wait window is open: it checks the cancel button and the elapsed-time status
    // message, then stops the statement with Esc or with "Abbrechen", depending on the data row.
    answers.then([&](QWidget *modal) {
        auto *wait = qobject_cast<ConsoleWaitDialog *>(modal);
        QVERIFY2(wait, qPrintable(modal->metaObject()->className()));
        QVERIFY(wait->cancelButton()->isVisible());
        QCOMPARE(wait->cancelButton()->text(), QStringLiteral("Abbrechen"));
        sawElapsedTime = m_window->statusBar()->currentMessage().startsWith(QStringLiteral("Die Anweisung läuft seit"));
        if (escape)
            QTest::keyClick(wait, Qt::Key_Escape);
        else
            wait->cancelButton()->click();
    });
    // Answers the "abgebrochen" message that follows the stop.
    answers.box();
    answers.start();
    run(statement);
    QVERIFY(answers.done());
    QVERIFY(sawElapsedTime);
    QCOMPARE(answers.texts, QStringList{QStringLiteral("Die Ausführung wurde abgebrochen.")});
    // A stopped statement stays in the editor and does not go into the history.
    QCOMPARE(tab.meSQL->toPlainText(), statement);

    // The connection serves the next statement.
    run(QStringLiteral("select * from KUNDEN"));
    QVERIFY(!QApplication::activeModalWidget());
    // The next statement returns normally and the grid is back in grid mode with only the first
    // packet.
    QCOMPARE(tab.cxGShow->model()->rowCount(), ResultSetModel::PacketRows);
}

void TstGuiSqlConsole::readingAllRowsCanBeStopped_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Sortieren") << QStringLiteral("sort");
    QTest::newRow("Filter") << QStringLiteral("Filter");
    QTest::newRow("Inkrementelle Suche") << QStringLiteral("Inkrementelle Suche");
    QTest::newRow("Summenzeile") << QStringLiteral("Summenzeile");
}

void TstGuiSqlConsole::readingAllRowsCanBeStopped()
{
    QFETCH(QString, action);
    QFETCH_GLOBAL(Backend, backend);
    MainSqlTab &tab = *m_window->tsSQL;
    DataGrid &grid = *tab.cxGShow;
    // The first packets come at once, the rows after them take minutes.
    const QString statement = backend == Backend::MariaDb
        ? QStringLiteral("select seq as NR from seq_1_to_1000000 where seq <= 20000 or sleep(30) = 1")
        : QStringLiteral("select KUNDEN_NR as NR from KUNDEN union all "
                         "select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
    run(statement);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(grid.model()->rowCount(), ResultSetModel::PacketRows);
    // Rows remain unread, so each action below must read the rest behind the wait window.
    QVERIFY(grid.model()->canFetchMore({}));
    QVERIFY(grid.gridMode());

    // A 10 ms timer of the window's event loop, counted while the rows are
    // read; the longest gap between two ticks goes to the test's output.
    int ticks = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    // Ticks only come while the window's event loop runs; if reading the rows blocked that loop,
    // the handler's wait for 20 ticks would time out.
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });
    sinceTick.start();
    ticker.start();

    ModalScript answers;
    bool stillReading = false;
    bool sawElapsedTime = false;
    answers.then([&](QWidget *modal) {
        auto *wait = qobject_cast<ConsoleWaitDialog *>(modal);
        QVERIFY2(wait, qPrintable(modal->metaObject()->className()));
        const int ticksAtShow = ticks;
        // Spins the event loop inside the handler until about 200 ms of ticks have passed, at 10
        // ms each, with the wait window open.
        QTRY_VERIFY(ticks >= ticksAtShow + 20);
        // Still shown with an enabled cancel button after those ticks, so the rows were still
        // being read when it was stopped.
        stillReading = wait->isVisible() && wait->cancelButton()->isEnabled();
        sawElapsedTime = m_window->statusBar()->currentMessage().startsWith(QStringLiteral("Die Anweisung läuft seit"));
        wait->cancelButton()->click();
    });
    answers.box();
    answers.start();
    QCheckBox *box = nullptr;
    if (action == QStringLiteral("sort")) {
        QHeaderView *header = grid.tableView()->horizontalHeader();
        // Clicks the middle of the first header section, in the header's viewport coordinates.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    } else {
        // The box is found by its caption, so the data rows other than "sort" must match the
        // boxes' visible texts; an unknown name fails at QVERIFY(box).
        for (QCheckBox *option : {tab.cbFilter, tab.cbIncrementalSearch, tab.cbFooter}) {
            if (option->text() == action)
                box = option;
        }
        QVERIFY(box);
        box->click();
    }
    // The action returns only after the stop and its message box, so the ticks counted cover the
    // whole read.
    ticker.stop();
    qInfo("longest gap between two ticks: %lld ms", longestGapMs);
    QVERIFY(answers.done());
    QVERIFY(stillReading);
    QVERIFY(sawElapsedTime);
    QCOMPARE(answers.texts, QStringList{QStringLiteral("Die Ausführung wurde abgebrochen.")});

    // Stopped: the rows read so far stay in their order, nothing is sorted,
    // the option stays off and grid mode on.
    QVERIFY(grid.model()->rowCount() >= ResultSetModel::PacketRows);
    // Both statements deliver their first row as 1, so the first row still being 1 shows that the
    // rows were not reordered.
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(grid.sortColumn(), -1);
    QVERIFY(!grid.tableView()->horizontalHeader()->isSortIndicatorShown());
    QVERIFY(grid.gridMode());
    if (box)
        QVERIFY(!box->isChecked());
    QVERIFY(!grid.columnFilterEnabled());
    QVERIFY(!grid.incrementalSearch());
    QVERIFY(!grid.footerVisible());
    QVERIFY(grid.editingEnabled());

    // The connection and the grid go on working: a result of three packets sorts completely.
    run(QStringLiteral("select * from KUNDEN"));
    QVERIFY(!QApplication::activeModalWidget());
    // All 250 rows can be read, so the sort completes: 250 comes first, and grid mode ends as in
    // gridModeEndsUntilTheNextStatement.
    grid.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(grid.model()->rowCount(), 250);
    QCOMPARE(grid.tableView()->model()->index(0, 0).data().toString(), QStringLiteral("250"));
    QVERIFY(!grid.gridMode());
}

QTEST_MAIN(TstGuiSqlConsole)
#include "tst_gui_sqlconsole.moc"
