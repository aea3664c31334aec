// The grid's printout: rendered as text on a PDF writer and read back with
// pdftotext: visible columns in their order, grouping, footer, page footer
// "Seite # von # Seiten", Letter paper with its margins, shrinking to the page.
#include "GridTestModel.h"
#include "GridTestSupport.h"

#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"

#include <QHeaderView>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// Tests the grid's printout by printing to a PDF and reading it back with the pdftotext and
// pdfinfo command-line tools. Word holds one word with its bounding box, as parsed by PdfText from
// pdftotext's -bbox output. PdfText also gives the layout text and the page size. setUpOverview
// sets up a grid with a checkbox column and footer summaries, and printToPdf prints it at 300 dpi.
// The tests then check that the text shows the columns, order, groups, page counters and margins
// as on screen.
struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax;
};

class PdfText
{
public:
    explicit PdfText(const QString &pdf) : m_pdf(pdf) {}

    bool available() const { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

    // Passing "-" as the output makes pdftotext write to stdout, which exec reads.
    QString layoutText() const { return run({"-layout", m_pdf, "-"}); }

    QList<Word> words() const
    {
        // One <word xMin=".." yMin=".." xMax=".." yMax="..">text</word> per word.
        const QString html = run({"-bbox", m_pdf, "-"});
        // The pattern accepts only plain decimal coordinates, so a word whose box is written any
        // other way is skipped.
        static const QRegularExpression re(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        QList<Word> result;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            result.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                           m.captured(4).toDouble()});
        }
        return result;
    }

    QString pageSize() const
    {
        const QString info = QString::fromUtf8(exec("pdfinfo", {m_pdf}));
        const auto m = QRegularExpression("Page size:\\s*([^\\n]*)").match(info);
        return m.captured(1).trimmed();
    }

private:
    QString run(const QStringList &args) const { return QString::fromUtf8(exec("pdftotext", args)); }

    // Waits up to 30 seconds. On a timeout, or if the program cannot start, it returns an empty
    // array, so the checks that follow fail on empty text instead of hanging.
    static QByteArray exec(const QString &program, const QStringList &args)
    {
        QProcess process;
        process.start(program, args);
        if (!process.waitForFinished(30000))
            return {};
        return process.readAllStandardOutput();
    }

    QString m_pdf;
};

void setUpOverview(DataGrid &grid)
{
    grid.setModel(makeTableList(&grid));
    // A fixed, narrow checkbox column without a caption; the printout shows its state as "[X]" or
    // brackets without the X.
    GridColumn mark;
    mark.caption = QString();
    mark.width = 44;
    mark.fixedWidth = true;
    mark.checkBox = true;
    grid.setColumn(0, mark);
    GridColumn name;
    name.caption = QString("Tabellenname");
    name.width = 300;
    // The footer counts the rows with the pattern "Anzahl: 0", and the next column sums with the
    // thousands pattern "0.,".
    name.footerSummary = SummaryKind::Count;
    name.footerFormat = "Anzahl: 0";
    grid.setColumn(1, name);
    GridColumn count;
    count.caption = QString("Anzahl Records");
    count.width = 200;
    count.alignment = Qt::AlignRight | Qt::AlignVCenter;
    count.footerSummary = SummaryKind::Sum;
    count.footerFormat = "Sum Records: 0.,";
    grid.setColumn(2, count);
}

// Returns an empty path if printing fails, so the PdfText reading it later yields empty text and
// the test fails there.
QString printToPdf(DataGrid &grid, const QTemporaryDir &dir, const QString &title = QString())
{
    const QString path = dir.filePath("grid.pdf");
    QPdfWriter writer(path);
    writer.setResolution(300);
    if (!grid.print(&writer, title))
        return QString();
    return path;
}

} // namespace

class TestDataGridPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheGridAsShown();
    void printsGroupsAsShown();
    void pagesAndPageFooters();
    void letterPaperMarginsAndShrinking();
    void previewDialogOpens();

private:
    QTemporaryDir m_dir;
};

void TestDataGridPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // pdftotext is the test's only way to read the PDF back, so the whole case fails at once
    // without it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the printout back");
}

void TestDataGridPrint::printsTheGridAsShown()
{
    DataGrid grid;
    setUpOverview(grid);
    grid.setFooterVisible(true);
    // Sorting by count in descending order sets the row order the printout must follow.
    grid.sortByColumn(2, Qt::DescendingOrder);
    const QString text = PdfText(printToPdf(grid, m_dir, "Tabellen")).layoutText();
    QVERIFY2(text.contains("Tabellen"), qPrintable(text));
    QVERIFY(text.contains("Tabellenname"));
    QVERIFY(text.contains("Anzahl Records"));
    QVERIFY(text.contains("Anzahl: 5"));
    QVERIFY(text.contains("Sum Records: 1.359"));
    QVERIFY(text.contains("Seite 1 von 1 Seiten"));
    // Rows in the order shown, each with its mark and count on its line.
    const QStringList lines = text.split('\n');
    const auto lineOf = [&lines](const QString &word) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(word))
                return i;
        return -1;
    };
    QVERIFY(lineOf("Kunden") < lineOf("Artikel"));
    QVERIFY(lineOf("Artikel") < lineOf("Lager"));
    QVERIFY(lines.value(lineOf("Kunden")).contains("[X]"));
    QVERIFY(lines.value(lineOf("Kunden")).contains("1234"));
    const QString artikel = lines.value(lineOf("Artikel"));
    // An unchecked box prints as brackets without the X.
    QVERIFY2(artikel.contains('[') && !artikel.contains("[X]"), qPrintable(artikel));

    // A hidden column is not printed; moved columns print in their new order.
    grid.setColumnVisible(0, false);
    // moveSection changes only the visual order, so the count column is printed before the name.
    grid.tableView()->horizontalHeader()->moveSection(2, 0);
    const QString moved = PdfText(printToPdf(grid, m_dir)).layoutText();
    QVERIFY(!moved.contains("[X]"));
    const QString header = [&moved] {
        for (const QString &line : moved.split('\n'))
            if (line.contains("Tabellenname"))
                return line;
        return QString();
    }();
    QVERIFY2(header.indexOf("Anzahl Records") < header.indexOf("Tabellenname"), qPrintable(header));
}

void TestDataGridPrint::printsGroupsAsShown()
{
    DataGrid grid;
    grid.setModel(new GridTestModel({"NAME", "TYPE"},
                                    {{"Lager", "Oracle"}, {"Demo", "Interbase"}, {"Archiv", "Oracle"}}, 0, &grid));
    GridColumn name;
    name.width = 200;
    grid.setColumn(0, name);
    grid.groupByColumn(1);
    // Groups are sorted by key, so top-level row 0 of the tree is Interbase.
    grid.treeView()->collapse(grid.treeView()->model()->index(0, 0)); // Interbase
    const QString text = PdfText(printToPdf(grid, m_dir)).layoutText();
    QVERIFY2(text.contains("TYPE : Interbase"), qPrintable(text));
    QVERIFY(text.contains("TYPE : Oracle"));
    QVERIFY(text.contains("Lager"));
    QVERIFY(text.contains("Archiv"));
    // The collapsed group prints its group row only.
    QVERIFY(!text.contains("Demo"));
}

void TestDataGridPrint::pagesAndPageFooters()
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < 180; ++i)
        rows.push_back({QString("Zeile %1").arg(i, 3, 10, QChar('0'))});
    DataGrid grid;
    // Packets of 100 rows: the grid has loaded only part of the rows when printing starts.
    GridTestModel model({"TEXT"}, rows, 100);
    grid.setModel(&model);
    const QString text = PdfText(printToPdf(grid, m_dir)).layoutText();
    // The printout holds every row, also those grid mode had not fetched.
    QVERIFY(text.contains("Zeile 179"));
    const auto pages = QRegularExpression("Seite (\\d+) von (\\d+) Seiten");
    QList<int> numbers;
    int total = 0;
    for (auto it = pages.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        numbers << m.captured(1).toInt();
        total = m.captured(2).toInt();
    }
    QVERIFY2(total >= 2, qPrintable(text.left(400)));
    // One footer per page: the count of matches must equal the total, counting 1 through total.
    QCOMPARE(numbers.size(), total);
    QCOMPARE(numbers.first(), 1);
    QCOMPARE(numbers.last(), total);
    // The caption repeats on every page.
    QCOMPARE(text.count("TEXT"), total);
    QCOMPARE(GridPrinter::pageFooterText(2, 7), QString("Seite 2 von 7 Seiten"));
    // A device that cannot be painted on reports it.
    QPdfWriter unwritable(m_dir.filePath("missing-folder/grid.pdf"));
    QVERIFY(!grid.print(&unwritable));
}

void TestDataGridPrint::letterPaperMarginsAndShrinking()
{
    DataGrid grid;
    grid.setModel(new GridTestModel({"ERSTE", "ZWEITE", "DRITTE"}, {{"links", "mitte", "rechtsaussen"}}, 0, &grid));
    for (int c = 0; c < 3; ++c) {
        GridColumn wide;
        // Three columns of 900 add up to 2700, far wider than the page, so the printer must shrink
        // them.
        wide.width = 900; // far wider than Letter paper together
        grid.setColumn(c, wide);
    }
    PdfText pdf(printToPdf(grid, m_dir, "Breit"));
    // pdfinfo reports the size in points, and Letter is 612 by 792.
    QVERIFY2(pdf.pageSize().contains("612 x 792"), qPrintable(pdf.pageSize()));
    const QList<Word> words = pdf.words();
    QVERIFY(!words.isEmpty());
    // 12.7 mm in points is 12.7 / 25.4 * 72 = 36; the 6.35 mm band gives 18.
    const double margin = 12.7 / 25.4 * 72; // 36 pt
    const double band = 6.35 / 25.4 * 72;   // 18 pt
    bool sawLast = false;
    for (const Word &w : words) {
        // Every word must fall inside the margins, with 0.5 pt of slack for rounding in the
        // reported boxes.
        QVERIFY2(w.xMin >= margin - 0.5 && w.xMax <= 612 - margin + 0.5, qPrintable(w.text));
        QVERIFY2(w.yMin >= margin - 0.5 && w.yMax <= 792 - margin + 0.5, qPrintable(w.text));
        if (w.text == "ERSTE")
            QVERIFY2(w.yMin >= margin + band - 0.5, "the captions sit below the page header band");
        if (w.text == "Seite")
            QVERIFY2(w.yMin >= 792 - margin - band - 0.5, "the page number sits in the page footer band");
        // A prefix match also accepts the last value if it is cut short or split by pdftotext.
        sawLast = sawLast || w.text == "rechtsaussen" || w.text.startsWith("recht");
    }
    // Shrunk to the page width, the third column is still on the page.
    QVERIFY(sawLast);
}

void TestDataGridPrint::previewDialogOpens()
{
    DataGrid grid;
    setUpOverview(grid);
    QString title;
    // The handler runs when the preview dialog shows: it records the dialog's title and rejects
    // it, so printPreview returns.
    whenModalShows<QPrintPreviewDialog>([&title](QPrintPreviewDialog *dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    grid.printPreview("Tabellen");
    QCOMPARE(title, QString("Tabellen"));
}

QTEST_MAIN(TestDataGridPrint)
#include "tst_gui_datagrid_print.moc"
