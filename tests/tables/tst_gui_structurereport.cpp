/*
 * Renders structure reports to PDF files in a temporary directory, reads each file back through
 * pdftotext -bbox, and checks word positions, converted from points to millimetres, against the
 * report layout. The same rows also feed the preview dialog. The button actions run against an
 * SqlConnection whose backend is a RecordingDriver, so each test preloads answers for the
 * statements it expects, then inspects the driver's log. Modal dialogs are answered by
 * ModalAnswers helpers armed before the action runs, and WaitDialogStopper holds a run at a given
 * progress text until it presses its button.
 */
#include "StructureTestSupport.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "support/RecordingDriver.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "support/gui/ModalAnswers.h"
#include "support/gui/WaitDialogStopper.h"
#include "tables/gui/StructureReport.h"
#include "tables/gui/StructureReportPreview.h"
#include "tables/gui/TableStructureActions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

// The structure report as the user sees it: the bands of the PDF read back
// with pdftotext -bbox and checked in millimetres (page header, group
// header, detail rows, the group moved whole to the next page, a long group
// running on without its header), the preview (maximised, outline hidden at
// first, text search), and the two button actions with their questions and
// messages on the recording driver.

using namespace StructureTestSupport;

namespace {

// 72 points make 25.4 mm, so a word at x = 72 pt lies 25.4 mm from the left edge, and 100 pt comes
// to about 35.28 mm.
constexpr double MmPerPoint = 25.4 / 72.0;

// One word from the pdftotext -bbox output; yMax is not kept, because the checks only use the
// left, top and right edges.
struct Word {
    int page = 0;      // from 1
    double left = 0;   // millimetres from the page's top left corner
    double top = 0;
    double right = 0;
    QString text;
};

// Returns an empty list when pdftotext takes longer than 30 s or exits with an error, for example
// when the path is empty because renderPdf failed. Tests then fail on an emptiness check or on
// default Words with page 0.
QList<Word> wordsOf(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    QList<Word> words;
    int page = 0;
    // Two alternatives in one pattern keep page breaks and words in document order: each "<page "
    // match advances the page counter, so words before the second page tag get page 1.
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.append({page, match.captured(1).toDouble() * MmPerPoint, match.captured(2).toDouble() * MmPerPoint,
                      match.captured(3).toDouble() * MmPerPoint, match.captured(4)});
    }
    return words;
}

// Matches the whole word exactly, so "Feld" finds nothing and "FeldK1" does not also find
// "FeldK10"; callers use value(0) to get a default Word instead of an out-of-range access when
// nothing matched.
QList<Word> wordsNamed(const QList<Word> &words, const QString &text)
{
    QList<Word> found;
    for (const Word &word : words) {
        if (word.text == text)
            found.append(word);
    }
    return found;
}

// Builds one group of detail rows per table. For example, ("Kunden", 3) gives FeldK1 to FeldK3
// with types "String (1)" to "String (3)", so each row can be found by a unique word and the type
// column by the word "String".
QList<StructureRow> tableRows(const QString &table, int fields)
{
    QList<StructureRow> rows;
    for (int i = 1; i <= fields; ++i)
        rows.append({table, QStringLiteral("Feld%1%2 ").arg(table.left(1)).arg(i), QStringLiteral("String (%1)").arg(i)});
    return rows;
}

} // namespace

// Each slot is a separate Qt test case; the PDF cases share one temporary directory and a file
// counter through renderPdf.
class TestStructureReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void bandsStandWhereTheLayoutSays();
    void groupThatDoesNotFitMovesToTheNextPage();
    void longGroupRunsOnWithoutItsHeader();
    void noTableGivesOnlyThePageHeader();

    void previewOpensMaximisedWithTheOutlineHidden();
    void previewFindsTextsPageByPage();

    void structureButtonShowsThePreview();
    void statisticsAnsweredNoDoNothing();
    void statisticsErrorIsShownAsABox();
    void statisticsStopAfterTheCurrentTable();
    void structureStopShowsNoReport();

private:
    QString renderPdf(const QList<StructureRow> &rows);
    // Holds every rendered PDF until the test object is destroyed, so files can be inspected after
    // a failure while the run is still going.
    QTemporaryDir m_dir;
    // Numbers the files, so each renderPdf call writes report1.pdf, report2.pdf and so on, and no
    // test overwrites another's output.
    int m_files = 0;
};

// Fails early when pdftotext is not on the PATH, instead of letting every layout test fail on an
// empty word list.
void TestStructureReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing");
}

// The date is fixed so that the date word in the header can be compared as a literal. An empty
// string means paint() reported failure.
QString TestStructureReport::renderPdf(const QList<StructureRow> &rows)
{
    const QString path = m_dir.filePath(QStringLiteral("report%1.pdf").arg(++m_files));
    QPdfWriter writer(path);
    StructureReport::setUpPage(writer);
    StructureReport report(rows, QDate(2026, 3, 5));
    if (!report.paint(writer))
        return QString();
    return path;
}

void TestStructureReport::bandsStandWhereTheLayoutSays()
{
    QList<StructureRow> rows = tableRows(QStringLiteral("Kunden"), 3);
    rows += tableRows(QStringLiteral("Auftrag"), 2);
    const QString pdf = renderPdf(rows);
    QVERIFY(!pdf.isEmpty());
    const QList<Word> words = wordsOf(pdf);
    QVERIFY(!words.isEmpty());

    // Page header: the title centred in its box, the date at the left, the page number right-aligned.
    const QList<Word> title = wordsNamed(words, QStringLiteral("Struktur"));
    QCOMPARE(title.size(), 1);
    // The title's centre must lie within 0.5 mm of 10 + 86.884 + 8.234 = 105.118 mm.
    QVERIFY(qAbs((title[0].left + title[0].right) / 2 - (10 + 86.884 + 16.468 / 2)) < 0.5);
    QVERIFY(title[0].top > 10 && title[0].top < 10 + 7.673);
    const QList<Word> date = wordsNamed(words, QStringLiteral("05.03.2026"));
    QCOMPARE(date.size(), 1);
    const Word dateLabel = wordsNamed(words, QStringLiteral("Datum:")).value(0);
    // The midpoint from the label's left edge to the date's right edge is compared with 10 +
    // 15.4305 = 25.43 mm, which checks the pair "Datum: date" as one centred text.
    QVERIFY(qAbs((dateLabel.left + date[0].right) / 2 - (10 + 30.861 / 2)) < 0.5);
    const Word pageNumber = wordsNamed(words, QStringLiteral("1")).value(0);
    // The expected right edge is 10 + 177.145 + 12.827 = 199.972 mm. The message prints the
    // measured value, so a failure shows how far off it was.
    QVERIFY2(qAbs(pageNumber.right - (10 + 177.145 + 12.827)) < 0.5, qPrintable(QString::number(pageNumber.right)));

    // Group headers: "Tabelle:" and the name, one group per table in order.
    const QList<Word> labels = wordsNamed(words, QStringLiteral("Tabelle:"));
    QCOMPARE(labels.size(), 2);
    QVERIFY(qAbs(labels[0].left - (10 + 2.381)) < 0.3);
    const Word kunden = wordsNamed(words, QStringLiteral("Kunden")).value(0);
    QVERIFY(qAbs(kunden.left - (10 + 19.05)) < 0.3);
    // The first group header begins below the page header.
    QVERIFY(labels[0].top > 10 + 7.673 + 1.0 && labels[0].top < 10 + 7.673 + 7.0);

    // Detail rows at their columns, one band height apart.
    const Word first = wordsNamed(words, QStringLiteral("FeldK1")).value(0);
    const Word second = wordsNamed(words, QStringLiteral("FeldK2")).value(0);
    QVERIFY(qAbs(first.left - (10 + 25.929)) < 0.3);
    // Consecutive rows must be 5.821 mm apart within 0.05 mm, which is tighter than the 0.3 mm
    // allowed for column positions.
    QVERIFY(qAbs((second.top - first.top) - 5.821) < 0.05);
    const Word type = wordsNamed(words, QStringLiteral("String")).value(0);
    QVERIFY(qAbs(type.left - (10 + 88.106)) < 0.3);
    // The first row stands right under its group header (7 mm band).
    QVERIFY(qAbs((first.top - labels[0].top) - (7.0 + 0.529 - 1.852)) < 0.3);

    // The second group follows after the three rows and the 7.144 mm footer.
    const Word lastOfFirst = wordsNamed(words, QStringLiteral("FeldK3")).value(0);
    // Worked out: 5.821 + 7.144 + 1.852 − 0.529 = 14.288 mm from the top of FeldK3 to the top of
    // the second "Tabelle:".
    const double expectedGap = 5.821 + 7.144 + 1.852 - 0.529;
    QVERIFY2(qAbs((labels[1].top - lastOfFirst.top) - expectedGap) < 0.3,
             qPrintable(QString::number(labels[1].top - lastOfFirst.top)));
}

void TestStructureReport::groupThatDoesNotFitMovesToTheNextPage()
{
    // 20 rows take 130.6 mm, 30 rows 188.8 mm: both do not fit on the first
    // page's 264.3 mm, so the second group starts page 2 whole.
    QList<StructureRow> rows = tableRows(QStringLiteral("Kunden"), 20);
    rows += tableRows(QStringLiteral("Auftrag"), 30);
    const QList<Word> words = wordsOf(renderPdf(rows));
    const Word auftrag = wordsNamed(words, QStringLiteral("Auftrag")).value(0);
    // Both the header and the first and last rows of Auftrag are on page 2, while Kunden's last
    // row is on page 1, so the group was moved whole and not split.
    QCOMPARE(auftrag.page, 2);
    QCOMPARE(wordsNamed(words, QStringLiteral("FeldA1")).value(0).page, 2);
    QCOMPARE(wordsNamed(words, QStringLiteral("FeldA30")).value(0).page, 2);
    QCOMPARE(wordsNamed(words, QStringLiteral("FeldK20")).value(0).page, 1);
    // On the new page the group header follows the page header directly.
    const QList<Word> labels = wordsNamed(words, QStringLiteral("Tabelle:"));
    QCOMPARE(labels.size(), 2);
    // Both group headers have the same top on their own pages, so no gap is left above the moved
    // group.
    QVERIFY(qAbs(labels[1].top - labels[0].top) < 0.05);
    // One title per page confirms that the page header is repeated and that there are exactly two
    // pages.
    QCOMPARE(wordsNamed(words, QStringLiteral("Struktur")).size(), 2);
}

void TestStructureReport::longGroupRunsOnWithoutItsHeader()
{
    // 60 rows never fit one page: the group starts on page 1 and runs on.
    const QList<Word> words = wordsOf(renderPdf(tableRows(QStringLiteral("Lager"), 60)));
    // A single "Tabelle:" in the whole PDF shows that the header is not printed again on the
    // continuation page.
    QCOMPARE(wordsNamed(words, QStringLiteral("Tabelle:")).size(), 1);
    QCOMPARE(wordsNamed(words, QStringLiteral("FeldL1")).value(0).page, 1);
    const Word last = wordsNamed(words, QStringLiteral("FeldL60")).value(0);
    QCOMPARE(last.page, 2);
    // Page 2 begins with detail rows right below its page header.
    int firstOnPage2 = 0;
    // Scans the rows in order for the first one that lands on page 2; the loop stops as soon as
    // firstOnPage2 is non-zero.
    for (int i = 1; i <= 60 && !firstOnPage2; ++i) {
        if (wordsNamed(words, QStringLiteral("FeldL%1").arg(i)).value(0).page == 2)
            firstOnPage2 = i;
    }
    // At least 40 rows stayed on page 1, so the break happened late on the page and not right
    // after the header.
    QVERIFY(firstOnPage2 > 40);
    const Word top = wordsNamed(words, QStringLiteral("FeldL%1").arg(firstOnPage2)).value(0);
    // The first row on page 2 must start less than 3 mm below 17.673 mm, with no group header in
    // between.
    QVERIFY(top.top > 10 + 7.673 && top.top < 10 + 7.673 + 3);
    QCOMPARE(wordsNamed(words, QStringLiteral("2")).value(0).page, 2);   // "Seite: 2"
}

void TestStructureReport::noTableGivesOnlyThePageHeader()
{
    const QList<Word> words = wordsOf(renderPdf({}));
    QStringList texts;
    for (const Word &word : words)
        texts << word.text;
    texts.sort();
    // With no rows only the header words remain. The list is sorted because pdftotext's reading
    // order is not part of what is being checked.
    QCOMPARE(texts, (QStringList{"05.03.2026", "1", "Datum:", "Seite:", "Struktur"}));
}

void TestStructureReport::previewOpensMaximisedWithTheOutlineHidden()
{
    QList<StructureRow> rows = tableRows(QStringLiteral("Kunden"), 20);
    rows += tableRows(QStringLiteral("Auftrag"), 30);
    StructureReportPreview preview(rows);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.windowState() & Qt::WindowMaximized);
    QVERIFY(!preview.outline()->isVisible());
    // With 20 and 30 rows the second group moves to page 2, as in
    // groupThatDoesNotFitMovesToTheNextPage, so the preview must have the same two pages.
    QCOMPARE(preview.previewWidget()->pageCount(), 2);

    // One entry per page, and below it one per table beginning there.
    QTreeWidget *outline = preview.outline();
    QCOMPARE(outline->topLevelItemCount(), 2);
    QCOMPARE(outline->topLevelItem(0)->text(0), QStringLiteral("Seite: 1"));
    QCOMPARE(outline->topLevelItem(0)->child(0)->text(0), QStringLiteral("Kunden"));
    QCOMPARE(outline->topLevelItem(1)->child(0)->text(0), QStringLiteral("Auftrag"));
    QTest::mouseClick(preview.outlineButton(), Qt::LeftButton);
    QVERIFY(outline->isVisible());
    // The signal is emitted directly instead of clicking at a position, so the check does not
    // depend on tree geometry; selecting Auftrag must jump to its page.
    emit outline->itemClicked(outline->topLevelItem(1)->child(0), 0);
    QCOMPARE(preview.currentPage(), 2);
}

void TestStructureReport::previewFindsTextsPageByPage()
{
    QList<StructureRow> rows = tableRows(QStringLiteral("Kunden"), 20);
    rows += tableRows(QStringLiteral("Auftrag"), 30);
    StructureReportPreview preview(rows);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // The lowercase "felda7" still finds FeldA7, which shows that the search ignores case.
    QTest::keyClicks(preview.searchEdit(), QStringLiteral("felda7"));
    QTest::keyClick(preview.searchEdit(), Qt::Key_Return);
    QCOMPARE(preview.currentPage(), 2);
    QCOMPARE(preview.searchStatus()->text(), QStringLiteral("Gefunden auf Seite 2."));

    preview.searchEdit()->clear();
    QTest::keyClicks(preview.searchEdit(), QStringLiteral("Tabelle"));
    QTest::keyClick(preview.searchEdit(), Qt::Key_Return);
    // Kunden's header on page 1 also contains "Tabelle", so staying on page 2 shows that the
    // search first tries the page already shown.
    QCOMPARE(preview.currentPage(), 2);   // found on the page shown
    QTest::keyClick(preview.searchEdit(), Qt::Key_Return);
    QCOMPARE(preview.currentPage(), 1);   // on to the next, around the end

    // setText is used instead of clear plus keyClicks; either way the next Return searches for the
    // whole new text.
    preview.searchEdit()->setText(QStringLiteral("Gibt es nicht"));
    QTest::keyClick(preview.searchEdit(), Qt::Key_Return);
    QCOMPARE(preview.searchStatus()->text(), QStringLiteral("„Gibt es nicht“ wurde nicht gefunden."));
    // A failed search reports the text and leaves the current page where it was.
    QCOMPARE(preview.currentPage(), 1);
}

namespace {

// The driver member is declared first, so it exists before the connection is set up and can be
// handed over as the backend override.
struct Recorded {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    explicit Recorded(DatabaseKind kind)
    {
        SetupConnection(connection, kind, QStringLiteral("db"), QStringLiteral("scott"), QStringLiteral("pw"), QString(),
                        ConnectionDefaults());
        connection.setBackendOverride(driver);
        connection.open();
        // Clears whatever opening the connection sent, so each test's log holds only the
        // statements of the action under test.
        driver->clearLog();
    }
};

} // namespace

void TestStructureReport::structureButtonShowsThePreview()
{
    Recorded recorded(dkInterbase);
    TFieldDesc id;
    id.name = QStringLiteral("KUNDENNR");
    id.type = ftInteger;
    // KUNDEN answers with one column and no rows, which is still enough for one detail row in the
    // report.
    recorded.driver->answer(QStringLiteral("Select * from KUNDEN"), CannedResult::rowsOf({id}, {}));
    // The lowercase name is sent in quotes; its failure lets the test check that a failed table is
    // skipped without a message box.
    recorded.driver->answer(QStringLiteral("Select * from \"klein\""),
                            CannedResult::failure(QStringLiteral("Table unknown")));
    bool shown = false;
    bool maximised = false;
    QStringList outline;
    // The handler reads the state while the dialog is still open, then accepts it so that
    // RunStructureReport can return.
    ModalAnswers::whenModalShows<StructureReportPreview>([&](StructureReportPreview *preview) {
        shown = true;
        maximised = preview->windowState() & Qt::WindowMaximized;
        for (int i = 0; i < preview->outline()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *page = preview->outline()->topLevelItem(i);
            for (int c = 0; c < page->childCount(); ++c)
                outline << page->child(c)->text(0);
        }
        preview->accept();
    });
    RunStructureReport(nullptr, recorded.connection, {listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("klein"))});
    QVERIFY(shown);
    QVERIFY(maximised);
    // The table whose select failed is left out without a message.
    QCOMPARE(outline, QStringList{QStringLiteral("Kunden")});
}

void TestStructureReport::statisticsAnsweredNoDoNothing()
{
    Recorded recorded(dkInterbase);
    QString question;
    ModalAnswers::answerMessageBox(QMessageBox::No, &question);
    RunIndexStatistics(nullptr, recorded.connection, {listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG"))});
    QCOMPARE(question,
             QStringLiteral("Möchten Sie die Statistik der Indizes der ausgewählten Tabellen (2) neu berechnen?"));
    // An empty log after "No" means not even the index lookup was sent.
    QVERIFY(recorded.driver->log().isEmpty());
}

void TestStructureReport::statisticsErrorIsShownAsABox()
{
    Recorded recorded(dkInterbase);
    std::vector<QVariantList> rows{{QStringLiteral("IDX_A")}};
    // Every table's index query is answered with IDX_A, so AUFTRAG would also produce a SET
    // STATISTICS statement if the run went on.
    recorded.driver->answerMatching(QRegularExpression(QStringLiteral("^select RDB\\$INDEX_NAME")),
                                    CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("RDB$INDEX_NAME"))}, rows));
    recorded.driver->answer(QStringLiteral("SET STATISTICS INDEX IDX_A"),
                            CannedResult::failure(QStringLiteral("no permission for ALTER access to INDEX IDX_A")));
    ModalAnswers::answerMessageBox(QMessageBox::Yes);
    QString error;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPointer<QTimer> second;
    // The error box comes after the question.
    QTimer::singleShot(0, [&] { second = ModalAnswers::answerMessageBox(QMessageBox::Ok, &error, &icon); });
    RunIndexStatistics(nullptr, recorded.connection, {listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG"))});
    // A German first line names the action and the table, the server's text follows.
    QCOMPARE(error, QStringLiteral("Die Statistik der Indizes der Tabelle Kunden konnte nicht neu berechnet werden:\n"
                                   "no permission for ALTER access to INDEX IDX_A"));
    QCOMPARE(icon, QMessageBox::Critical);
    // Exactly one SET STATISTICS in the log, although AUFTRAG would get the same index, shows that
    // the run ends at the first error.
    QCOMPARE(recorded.driver->log().filter(QStringLiteral("SET STATISTICS")).size(), 1);
}

void TestStructureReport::statisticsStopAfterTheCurrentTable()
{
    // With dkOracle the action sends ANALYZE TABLE and names it in the dialog title.
    Recorded recorded(dkOracle);
    ConsoleWaitDialog wait;
    // Held before the second table until "Abbrechen" is pressed.
    WaitDialogStopper stopper(wait, QStringLiteral("Neuberechnen der Indizes: Tabelle 2 von 3"));
    QString titleWhileRunning;
    int barMaximum = -1;
    int barValue = -1;
    // Runs while the stopper holds the run at table 2 of 3, so it sees the dialog in mid-run.
    stopper.setWhileHeld([&] {
        titleWhileRunning = wait.windowTitle();
        // A bar over the tables, one step done; it follows at the window's next tick.
        QTRY_VERIFY(wait.progressBar()->isVisible());
        barMaximum = wait.progressBar()->maximum();
        barValue = wait.progressBar()->value();
    });
    ModalAnswers::answerMessageBox(QMessageBox::Yes);
    QString message;
    // The ending message appears after the question, so its answer is armed only once the event
    // loop is running.
    QTimer::singleShot(0, [&] { ModalAnswers::answerMessageBox(QMessageBox::Ok, &message); });
    RunIndexStatistics(nullptr, recorded.connection,
                       {listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG")), listed(QStringLiteral("LAGER"))},
                       wait);
    QVERIFY(stopper.pressed());
    QVERIFY(stopper.ticksWhileHeld() > 0);   // the window kept answering
    QCOMPARE(titleWhileRunning, QStringLiteral("Neuberechnen der Indizes (ANALYZE TABLE)"));
    QCOMPARE(barMaximum, 3);
    // Maximum 3 and value 1 mean one table of three was done when the run was held at table 2.
    QCOMPARE(barValue, 1);
    // The next action that uses the window names itself; none inherits this title.
    QCOMPARE(wait.windowTitle(), ConsoleWaitDialog::defaultTitle());
    QCOMPARE(message, QStringLiteral("Die Neuberechnung wurde nach 1 von 3 Tabellen abgebrochen."));
    // Only KUNDEN was analysed: the stop takes effect before the second table's statement is sent.
    QCOMPARE(recorded.driver->log().filter(QStringLiteral("ANALYZE TABLE")).size(), 1);
}

void TestStructureReport::structureStopShowsNoReport()
{
    Recorded recorded(dkInterbase);
    ConsoleWaitDialog wait;
    // Escape is used instead of the button, so that path must stop the run too.
    WaitDialogStopper stopper(wait, QStringLiteral("Struktur: Tabelle 2 von 2"), WaitDialogStopper::Press::Escape);
    bool previewShown = false;
    // Armed only so that a preview which appears by mistake is recorded and closed instead of
    // blocking the test.
    QPointer<QTimer> preview = ModalAnswers::whenModalShows<StructureReportPreview>([&](StructureReportPreview *dialog) {
        previewShown = true;
        dialog->reject();
    });
    QString message;
    ModalAnswers::answerMessageBox(QMessageBox::Ok, &message);
    RunStructureReport(nullptr, recorded.connection, {listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG"))},
                       wait);
    // No preview appears to use the watcher, so it is deleted here and does not outlive this test.
    // Deleting through the QPointer does nothing if it is already gone.
    delete preview;
    QVERIFY(stopper.pressed());
    QVERIFY(!previewShown);
    // Only one of the two tables was read before Escape, and the report is dropped instead of
    // being shown in part.
    QCOMPARE(message, QStringLiteral("Die Struktur wurde nach 1 von 2 Tabellen abgebrochen."));
}

QTEST_MAIN(TestStructureReport)
#include "tst_gui_structurereport.moc"
