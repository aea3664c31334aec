/*
 * These tests drive the "Firma Ändern" window offscreen as a user would. Codes are typed key by
 * key into its edits, the Starten button is clicked, and the results are checked in the report
 * pane, the CSV files and their .old backups. Clicking Starten opens a modal question, so
 * answerNextBox first starts a polling timer that answers the box from inside its modal loop. Only
 * then do the assertions after the click run. Each test builds its files in its own QTemporaryDir,
 * and the abort test uses WaitDialogStopper to press "Abbrechen" on the wait dialog at a chosen
 * file.
 */
#include "console/gui/ConsoleWaitDialog.h"
#include "exchange/gui/TfmFirmaUpdaten.h"
#include "support/gui/WaitDialogStopper.h"
#include "ui/TEnhEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <functional>

// "Firma Ändern" driven as a user drives it, offscreen, over a folder of
// fixture files: the question, the report, the files and their backups, and
// a run stopped with "Abbrechen" after the current file.

namespace {

// A missing file reads as "<missing>", so a QCOMPARE shows it plainly instead of matching empty
// content.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A failing QVERIFY or QCOMPARE here returns only from this helper; the test is marked failed but
// its body goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lists only files, sorted by name, so listings compare regardless of the order the folder returns
// them in.
QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

// Answers the next message box with `button` and keeps its text. The timer
// ends itself once it has answered.
// Answers the next message box with `button`; NoButton presses Enter, which
// answers with the box's default button, as a hasty user would.
QTimer *answerNextBox(QMessageBox::StandardButton button, QString *text, int *shown)
{
    // The timer has no parent and fires every 5 ms, including inside the modal loop opened by the
    // click. A box that never appears leaves it polling until it is deleted, as
    // folderWithoutCsvFilesSaysSo does with its watcher.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, button, text, shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer stops before answering, so each call handles exactly one box and a later box
        // in the same run stays unanswered.
        timer->stop();
        timer->deleteLater();
        *text = box->text();
        ++*shown;
        if (button == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(button)->click();
    });
    timer->start();
    return timer;
}

// Four matching values: a bare code, a 14-character value, a quoted code and
// a code on the last line; "abc" and an 8-character value stay.
const QByteArray Kunden = QByteArray("FIRMA;NR;NAME\r\nABC;ABC00000012345;M\xfc" "abc\r\nABC;ABC12345;\"ABC\"\r\n");
const QByteArray KundenNeu = QByteArray("FIRMA;NR;NAME\r\nXYZ;XYZ00000012345;M\xfc" "abc\r\nXYZ;ABC12345;XYZ\r\n");
// Leer holds no code, yet its run still rewrites it and writes a backup, reporting 0 values
// changed.
const QByteArray Leer = QByteArray("A;B\r\n1;2\r\n");

} // namespace

class TestFirmaUpdaten : public QObject
{
    Q_OBJECT

private slots:
    void windowLooksAsDesigned();
    void codesAreTypedInCapitals();
    void folderButtonFillsTheFolder();
    void startRewritesEveryFileAfterYes();
    void noChangesNothing();
    void folderWithoutCsvFilesSaysSo();
    void existingBackupIsNeverOverwritten();
    void fixtureFileChangesOnlyMatchingFields();
    void abbrechenStopsAfterTheCurrentFile();

private:
    void typeCodes(TfmFirmaUpdaten &window, const QString &oldCode, const QString &newCode);
};

// Focus is set before typing so that the keys pass through each edit's own input handling; the old
// code is typed first.
void TestFirmaUpdaten::typeCodes(TfmFirmaUpdaten &window, const QString &oldCode, const QString &newCode)
{
    window.edFirmaAlt->setFocus();
    QTest::keyClicks(window.edFirmaAlt, oldCode);
    window.edFirmaNeu->setFocus();
    QTest::keyClicks(window.edFirmaNeu, newCode);
}

void TestFirmaUpdaten::windowLooksAsDesigned()
{
    TfmFirmaUpdaten window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Firma Ändern"));
    QCOMPARE(window.size(), QSize(574, 526));
    QCOMPARE(window.btOK->text(), QStringLiteral("Starten"));
    QVERIFY(window.edVerzeichnisCSV->buttonVisible());
    QCOMPARE(window.edVerzeichnisCSV->button()->text(), QStringLiteral("..."));
    QCOMPARE(window.edVerzeichnisCSV->width(), 417);
    QVERIFY(!window.edFirmaAlt->buttonVisible());
    QCOMPARE(window.edFirmaAlt->CheckProperties().CheckMode, cNone);
    QStringList labels;
    for (QLabel *label : window.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        labels << label->text();
    // The three direct labels must read exactly as listed, including "Verzweichnis".
    QCOMPARE(labels, QStringList({"Verzweichnis CSV Dateien", "Alter Firmawert", "Neuer Firmawert"}));
}

void TestFirmaUpdaten::codesAreTypedInCapitals()
{
    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typeCodes(window, "abcd", "x1");
    // Typing "abcd" leaves "ABC": the input is set in capitals, and the fourth character is not
    // kept.
    QCOMPARE(window.edFirmaAlt->text(), QStringLiteral("ABC"));
    QCOMPARE(window.edFirmaNeu->StringValue(), QStringLiteral("X1"));
}

void TestFirmaUpdaten::folderButtonFillsTheFolder()
{
    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QString answer = QStringLiteral("/daten/csv");
    // The chooser captures answer by reference, so clearing it later changes what the next click
    // returns. The chosen folder gets a trailing slash.
    window.setFolderChooser([&answer] { return answer; });
    QTest::mouseClick(window.edVerzeichnisCSV->button(), Qt::LeftButton);
    QCOMPARE(window.edVerzeichnisCSV->text(), QStringLiteral("/daten/csv/"));
    // A cancelled choice keeps the folder.
    answer.clear();
    // An empty answer counts as a cancelled choice and leaves the field as it was.
    QTest::mouseClick(window.edVerzeichnisCSV->button(), Qt::LeftButton);
    QCOMPARE(window.edVerzeichnisCSV->text(), QStringLiteral("/daten/csv/"));
}

void TestFirmaUpdaten::startRewritesEveryFileAfterYes()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("kunden.csv"), Kunden);
    writeBytes(dir.filePath("leer.csv"), Leer);
    // notiz.txt is no CSV file, so the question counts 2 files and the listing shows it with no
    // backup.
    writeBytes(dir.filePath("notiz.txt"), "ABC\r\n");

    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.edVerzeichnisCSV->setText(dir.path());
    typeCodes(window, "abc", "xyz");
    QString question;
    int boxes = 0;
    answerNextBox(QMessageBox::Yes, &question, &boxes);
    QTest::mouseClick(window.btOK, Qt::LeftButton);

    QCOMPARE(boxes, 1);
    QCOMPARE(question, QStringLiteral("Firma in 2 Dateien ändern?"));
    // The folder is shown completed.
    QCOMPARE(window.edVerzeichnisCSV->text(), dir.path() + u'/');
    // The report lines are sorted because the test does not rely on the order in which the files
    // were processed.
    QStringList report = window.meInfo->toPlainText().split(u'\n');
    report.sort();
    QCOMPARE(report, QStringList({"Datei kunden.csv aktualisiert, 4 Werte geändert",
                                  "Datei leer.csv aktualisiert, 0 Werte geändert"}));
    QCOMPARE(readBytes(dir.filePath("kunden.csv")), KundenNeu);
    QCOMPARE(readBytes(dir.filePath("kunden.old")), Kunden);
    QCOMPARE(readBytes(dir.filePath("leer.csv")), Leer);
    QCOMPARE(readBytes(dir.filePath("leer.old")), Leer);
    QCOMPARE(entriesOf(dir.path()), QStringList({"kunden.csv", "kunden.old", "leer.csv", "leer.old", "notiz.txt"}));
}

void TestFirmaUpdaten::noChangesNothing()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("kunden.csv"), Kunden);
    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Text from an earlier run, which must be cleared even when the question is answered No.
    window.meInfo->setPlainText(QStringLiteral("vom letzten Lauf"));
    window.edVerzeichnisCSV->setText(dir.path() + u'/');
    typeCodes(window, "ABC", "XYZ");
    QString question;
    int boxes = 0;
    // Enter on the question: No is its default, nothing is rewritten.
    answerNextBox(QMessageBox::NoButton, &question, &boxes);
    QTest::mouseClick(window.btOK, Qt::LeftButton);
    QCOMPARE(boxes, 1);
    QCOMPARE(question, QStringLiteral("Firma in 1 Dateien ändern?"));
    QCOMPARE(window.meInfo->toPlainText(), QString());
    QCOMPARE(readBytes(dir.filePath("kunden.csv")), Kunden);
    // Answering No writes no file and no backup.
    QCOMPARE(entriesOf(dir.path()), QStringList{"kunden.csv"});
}

void TestFirmaUpdaten::folderWithoutCsvFilesSaysSo()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("kunden.txt"), Kunden);
    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.edVerzeichnisCSV->setText(dir.path());
    typeCodes(window, "ABC", "XYZ");
    QString question;
    int boxes = 0;
    // No box appears here, so the test keeps the timer and deletes it itself; boxes staying 0
    // shows the question was never asked.
    QTimer *watcher = answerNextBox(QMessageBox::Yes, &question, &boxes);
    QTest::mouseClick(window.btOK, Qt::LeftButton);
    QCOMPARE(window.meInfo->toPlainText(), QStringLiteral("Keine CSV-Dateien gefunden"));
    QCOMPARE(boxes, 0);
    delete watcher;
}

void TestFirmaUpdaten::existingBackupIsNeverOverwritten()
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("kunden.csv"), Kunden);
    // A backup already exists for kunden.csv. The report must mention it while leer.csv is still
    // processed.
    writeBytes(dir.filePath("kunden.old"), "alte Sicherung\r\n");
    writeBytes(dir.filePath("leer.csv"), Leer);
    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.edVerzeichnisCSV->setText(dir.path());
    typeCodes(window, "ABC", "XYZ");
    QString question;
    int boxes = 0;
    answerNextBox(QMessageBox::Yes, &question, &boxes);
    QTest::mouseClick(window.btOK, Qt::LeftButton);
    QCOMPARE(boxes, 1);
    const QString report = window.meInfo->toPlainText();
    QVERIFY2(report.contains(QStringLiteral("Datei leer.csv aktualisiert, 0 Werte geändert")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("kunden.old")), qPrintable(report));
    // The file and the older backup are as they were; the other file was done.
    QCOMPARE(readBytes(dir.filePath("kunden.csv")), Kunden);
    QCOMPARE(readBytes(dir.filePath("kunden.old")), QByteArray("alte Sicherung\r\n"));
    QCOMPARE(readBytes(dir.filePath("leer.old")), Leer);
}

void TestFirmaUpdaten::fixtureFileChangesOnlyMatchingFields()
{
    QTemporaryDir dir;
    // QUENDRA_TEST_DATA is joined to the path by literal concatenation; the expected file holds
    // the result of 7 changed values.
    const QByteArray input = readBytes(QStringLiteral(QUENDRA_TEST_DATA "/firma/kunden.csv"));
    const QByteArray expected = readBytes(QStringLiteral(QUENDRA_TEST_DATA "/firma/kunden.expected"));
    writeBytes(dir.filePath("kunden.csv"), input);
    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.edVerzeichnisCSV->setText(dir.path());
    typeCodes(window, "ABC", "XYZ");
    QString question;
    int boxes = 0;
    answerNextBox(QMessageBox::Yes, &question, &boxes);
    QTest::mouseClick(window.btOK, Qt::LeftButton);
    QCOMPARE(window.meInfo->toPlainText(), QStringLiteral("Datei kunden.csv aktualisiert, 7 Werte geändert"));
    QCOMPARE(readBytes(dir.filePath("kunden.csv")), expected);
    QCOMPARE(readBytes(dir.filePath("kunden.old")), input);
}


void TestFirmaUpdaten::abbrechenStopsAfterTheCurrentFile()
{
    QTemporaryDir dir;
    const QStringList names{"a.csv", "b.csv", "c.csv", "d.csv"};
    for (const QString &name : names)
        writeBytes(dir.filePath(name), Kunden);

    TfmFirmaUpdaten window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.edVerzeichnisCSV->setText(dir.path());
    typeCodes(window, "abc", "xyz");
    QString question;
    int boxes = 0;
    answerNextBox(QMessageBox::Yes, &question, &boxes);
    // Held before the second file until "Abbrechen" is pressed.
    WaitDialogStopper stopper(*window.waitDialog(), QStringLiteral("Datei 2 von 4"));
    QTest::mouseClick(window.btOK, Qt::LeftButton);

    // More than one tick while held shows the wait dialog kept running during the hold, and the
    // label at the press names the second of four files.
    QVERIFY(stopper.pressed());
    QVERIFY2(stopper.ticksWhileHeld() > 1, qPrintable(QString::number(stopper.ticksWhileHeld())));
    QVERIFY2(stopper.labelAtPress().startsWith(QStringLiteral("Datei 2 von 4: ")), qPrintable(stopper.labelAtPress()));
    QVERIFY(!window.waitDialog()->isVisible());
    const QStringList report = window.meInfo->toPlainText().split(u'\n');
    // One line for the finished file, then the abort line "Abgebrochen nach 1 von 4 Dateien.".
    QCOMPARE(report.size(), 2);
    QVERIFY2(report.at(0).endsWith(QStringLiteral(" aktualisiert, 4 Werte geändert")), qPrintable(report.at(0)));
    QCOMPARE(report.at(1), QStringLiteral("Abgebrochen nach 1 von 4 Dateien."));

    // The file done stays done, with its backup; the others are untouched,
    // and no temporary file is left.
    const QString done = report.at(0).section(u' ', 1, 1);
    // The second space-separated word of the report line is the file name, e.g. "Datei b.csv
    // aktualisiert, ..." gives "b.csv".
    QVERIFY(names.contains(done));
    QStringList expected = names;
    // The finished file's backup, e.g. "b.csv" gives "b.old"; no other file may be in the folder.
    expected << QString(done).replace(QStringLiteral(".csv"), QStringLiteral(".old"));
    expected.sort();
    QCOMPARE(entriesOf(dir.path()), expected);
    for (const QString &name : names)
        QCOMPARE(readBytes(dir.filePath(name)), name == done ? KundenNeu : Kunden);

    // Started again, the run does the files left; the one done keeps its backup.
    answerNextBox(QMessageBox::Yes, &question, &boxes);
    // A second Yes run must leave all four files as KundenNeu. The finished file already has that
    // content and keeps its backup.
    QTest::mouseClick(window.btOK, Qt::LeftButton);
    for (const QString &name : names)
        QCOMPARE(readBytes(dir.filePath(name)), KundenNeu);
}

// QTEST_MAIN creates a QApplication here, which the windows and message boxes need.
QTEST_MAIN(TestFirmaUpdaten)
#include "tst_gui_firmaupdaten.moc"
