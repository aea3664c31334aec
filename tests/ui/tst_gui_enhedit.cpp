/*
 * Drives TEnhEdit, a line edit with a check mode, through real key, focus and mouse events on a
 * small window that also holds a plain line edit to take the focus. Keystroke cases type a string
 * and compare the text that remains and the count of errorSound signals. Leaving cases move the
 * focus away, which runs the check, then compare the text shown and lastCheckPassed. Value cases
 * read AsInteger and StringValue on a box with no window. Button cases cover the button's
 * placement, buttonClicked and how Ctrl+Enter is routed. Settings are applied before the focus
 * enters, so the checks run with them.
 */
#include "ui/TEnhEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTest>

// The checked edit box as a user meets it: keys typed into the real widget,
// the check when the focus leaves, the value getters, the "..." button and
// Ctrl+Enter. Runs under the German display locale (the C locale maps to it).

Q_DECLARE_METATYPE(tCheckMode)

namespace {

// A window with the box and a second widget to move the focus to.
struct Form {
    // The window is the parent of box and other, so both are deleted along with the Form.
    QWidget window;
    TEnhEdit *box;
    QLineEdit *other;

    // The window is shown and activated because focus changes in the tests only take effect in the
    // active window. ready() waits for that.
    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        box = new TEnhEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
    }
    bool ready() { return QTest::qWaitForWindowActive(&window); }
    // enter and leave move the focus the way Tab would; leave is what triggers the box's check.
    void enter() { box->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }
};

} // namespace

class TestEnhEdit : public QObject
{
    Q_OBJECT

private slots:
    void keystrokes_data();
    void keystrokes();
    void specialKeysAreReportedAndDropped_data();
    void specialKeysAreReportedAndDropped();
    void pastedTextIsNotFiltered();
    void dateBoxMovesWithPlusAndMinus();

    void leaving_data();
    void leaving();
    void enteringANumberBoxRemovesSeparators();
    void doNotExitKeepsTheFocus();
    void beforeExitCheckMayRefuse();

    void asInteger_data();
    void asInteger();
    void stringValueAndClear();
    void upperCaseBoxWithThreeCharacters();
    void checkModeAndSeparatorSettings();
    void emptyChangeIsRaisedOnEachFlip();

    void buttonSitsInsideTheRightEdge();
    void buttonClickRaisesTheEvent();
    void ctrlEnterPressesTheButtons();
};

// ---- keystrokes --------------------------------------------------------------

void TestEnhEdit::keystrokes_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("sounds");

    // With cNone every character is kept and no sound is raised.
    QTest::newRow("none takes everything") << cNone << "aB,-x 1." << "aB,-x 1." << 0;
    QTest::newRow("integer minus anywhere once") << cInteger << "12-3" << "12-3" << 0;
    // The first minus is accepted. The second is refused with one sound, so "-1-2" leaves "-12".
    QTest::newRow("integer second minus refused") << cInteger << "-1-2" << "-12" << 1;
    QTest::newRow("integer letter refused") << cInteger << "1a2" << "12" << 1;
    QTest::newRow("integer decimal separator refused") << cInteger << "1,5" << "15" << 1;
    QTest::newRow("integer thousands separator refused") << cInteger << "1.000" << "1000" << 1;
    // "\b" arrives as Backspace: "12" drops to "1", then "3" gives "13".
    QTest::newRow("integer backspace") << cInteger << "12\b3" << "13" << 0;
    // Only one decimal comma is allowed: the second comma is refused, so "1,5,2" keeps "1,52".
    QTest::newRow("real one decimal separator") << cReal << "1,5,2" << "1,52" << 1;
    QTest::newRow("real one minus") << cReal << "-1,5-" << "-1,5" << 1;
    QTest::newRow("date two separators") << cDate << "1.2.2020." << "1.2.2020" << 1;
    QTest::newRow("date letter refused") << cDate << "1x" << "1" << 1;
    QTest::newRow("time two separators") << cTime << "12:30:00:" << "12:30:00" << 1;
    // The minus is refused (sound 1), "12:3" is kept, the second colon is refused (sound 2), and
    // "0" completes "12:30".
    QTest::newRow("hhmm one separator, no minus") << cHHMM << "-12:3:0" << "12:30" << 2;
    // A duration box takes a minus and hours past 24 while typing.
    QTest::newRow("duration with minus") << cHHMMDuration << "-25:30" << "-25:30" << 0;
}

void TestEnhEdit::keystrokes()
{
    QFETCH(tCheckMode, mode);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, sounds);

    Form form;
    QVERIFY(form.ready());
    form.box->setCheckMode(mode);
    form.enter();
    QSignalSpy sound(form.box, &TEnhEdit::errorSound);
    QTest::keyClicks(form.box, typed);
    QCOMPARE(form.box->text(), expected);
    QCOMPARE(sound.count(), sounds);
}

void TestEnhEdit::specialKeysAreReportedAndDropped_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    // 13 and 27 are the character codes of Return and Escape. The specialKey signal carries the
    // code as a QChar, and the key itself leaves the text "12" unchanged.
    QTest::newRow("Enter") << int(Qt::Key_Return) << 13;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 27;
}

void TestEnhEdit::specialKeysAreReportedAndDropped()
{
    QFETCH(int, key);
    QFETCH(int, code);
    Form form;
    QVERIFY(form.ready());
    form.box->setCheckMode(cInteger);
    form.enter();
    QTest::keyClicks(form.box, "12");
    QSignalSpy special(form.box, &TEnhEdit::specialKey);
    QTest::keyClick(form.box, Qt::Key(key));
    QCOMPARE(special.count(), 1);
    QCOMPARE(special.at(0).at(0).value<QChar>().unicode(), code);
    QCOMPARE(form.box->text(), QStringLiteral("12"));
}

void TestEnhEdit::pastedTextIsNotFiltered()
{
    Form form;
    QVERIFY(form.ready());
    form.box->setCheckMode(cInteger);
    form.enter();
    // Ctrl+V pastes "abc" into an integer box without filtering and without a sound. Only leaving
    // runs the check, which fails, and AsInteger then gives 0.
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QSignalSpy sound(form.box, &TEnhEdit::errorSound);
    QTest::keyClick(form.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.box->text(), QStringLiteral("abc"));
    QCOMPARE(sound.count(), 0);
    form.leave();
    QVERIFY(!form.box->lastCheckPassed());
    QCOMPARE(form.box->AsInteger(), 0);
}

void TestEnhEdit::dateBoxMovesWithPlusAndMinus()
{
    Form form;
    QVERIFY(form.ready());
    form.box->setCheckMode(cDate);
    // + and - move the date by one day: 28.02.2020 becomes 29.02.2020 (2020 is a leap year), then
    // 01.03.2020, and two minuses bring it back.
    form.box->setText(QStringLiteral("28.02.2020"));
    form.enter();
    QTest::keyClick(form.box, '+');
    QCOMPARE(form.box->text(), QStringLiteral("29.02.2020"));
    QTest::keyClick(form.box, '+');
    QCOMPARE(form.box->text(), QStringLiteral("01.03.2020"));
    QTest::keyClick(form.box, '-');
    QTest::keyClick(form.box, '-');
    QCOMPARE(form.box->text(), QStringLiteral("28.02.2020"));
}

// ---- leaving the box ---------------------------------------------------------

void TestEnhEdit::leaving_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<int>("errorAction");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<int>("sounds");

    QTest::newRow("none passes any text") << cNone << false << 0 << "x,y" << "x,y" << true << 0;
    QTest::newRow("none empty passes") << cNone << false << 0 << "" << "" << true << 0;
    QTest::newRow("integer stays as typed") << cInteger << false << 0 << "1234567" << "1234567" << true << 0;
    // With separators on, a passing 1234567 is shown as 1.234.567.
    QTest::newRow("integer with separators shown") << cInteger << true << 0 << "1234567" << "1.234.567" << true << 0;
    QTest::newRow("integer minus inside fails") << cInteger << false << 0 << "12-3" << "12-3" << false << 0;
    // 2147483648 is one above the largest 32-bit int. The check fails and the text stays as typed,
    // without grouping.
    QTest::newRow("integer past 32 bits fails, not wrapped")
        << cInteger << true << 0 << "2147483648" << "2147483648" << false << 0;
    QTest::newRow("integer smallest 32-bit value") << cInteger << true << 0 << "-2147483648" << "-2.147.483.648" << true << 0;
    // Eleven digits fail the check. With eClearField and eBeep, the text is cleared and exactly
    // one errorSound is raised.
    QTest::newRow("integer failure cleared and beeped")
        << cInteger << false << int(eClearField | eBeep) << "99999999999" << "" << false << 1;
    QTest::newRow("real with separators") << cReal << true << 0 << "1234,5" << "1.234,5" << true << 0;
    // Eight digits become dd.mm.yyyy. With six digits, the two-digit year 85 becomes 1985.
    QTest::newRow("date completed from digits") << cDate << false << 0 << "01022020" << "01.02.2020" << true << 0;
    QTest::newRow("date six digits") << cDate << false << 0 << "010285" << "01.02.1985" << true << 0;
    // Four digits are read as hours and minutes, and ":00" seconds are added.
    QTest::newRow("time from four digits") << cTime << false << 0 << "1230" << "12:30:00" << true << 0;
    QTest::newRow("time past the day fails") << cTime << false << 0 << "25:00" << "25:00" << false << 0;
    // "123" becomes 12:03: the first two digits are the hours and the last digit the minutes.
    QTest::newRow("hhmm from three digits") << cHHMM << false << 0 << "123" << "12:03" << true << 0;
    // 24:00 is the one value past 23:59 that passes; 24:01 fails and keeps its typed form.
    QTest::newRow("hhmm 24:00 passes") << cHHMM << false << 0 << "2400" << "24:00" << true << 0;
    QTest::newRow("hhmm 24:01 fails") << cHHMM << false << 0 << "2401" << "2401" << false << 0;
    QTest::newRow("duration past a day") << cHHMMDuration << false << 0 << "-2530" << "-25:30" << true << 0;
}

void TestEnhEdit::leaving()
{
    QFETCH(tCheckMode, mode);
    QFETCH(bool, separator);
    QFETCH(int, errorAction);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, passed);
    QFETCH(int, sounds);

    Form form;
    QVERIFY(form.ready());
    form.box->setCheckMode(mode);
    form.box->setSeparator(separator);
    form.box->setErrorAction(errorAction);
    form.enter();
    QTest::keyClicks(form.box, typed);
    // The spy is created after typing, so it counts only sounds raised by the check on leaving.
    QSignalSpy sound(form.box, &TEnhEdit::errorSound);
    form.leave();
    // In every row the focus does leave, since no row sets eDoNotExit.
    QVERIFY(form.other->hasFocus());
    QCOMPARE(form.box->text(), shown);
    QCOMPARE(form.box->lastCheckPassed(), passed);
    QCOMPARE(sound.count(), sounds);
}

// Leaving groups the digits. Entering again removes the separators for editing, and AsInteger
// still reads 1234567.
void TestEnhEdit::enteringANumberBoxRemovesSeparators()
{
    Form form;
    QVERIFY(form.ready());
    form.box->setCheckMode(cInteger);
    form.box->setSeparator(true);
    form.enter();
    QTest::keyClicks(form.box, "1234567");
    form.leave();
    QCOMPARE(form.box->text(), QStringLiteral("1.234.567"));
    form.enter();
    QCOMPARE(form.box->text(), QStringLiteral("1234567"));
    QCOMPARE(form.box->AsInteger(), 1234567);
}

// With eDoNotExit, a failing "1-1" pulls the focus back to the box. QTRY_VERIFY is used because
// the focus may return only after queued events run.
void TestEnhEdit::doNotExitKeepsTheFocus()
{
    Form form;
    QVERIFY(form.ready());
    form.box->setCheckMode(cInteger);
    form.box->setErrorAction(eDoNotExit);
    form.enter();
    QTest::keyClicks(form.box, "1-1");
    form.leave();
    QTRY_VERIFY(form.box->hasFocus());
    QVERIFY(!form.box->lastCheckPassed());

    // Corrected, the box lets the focus go.
    form.box->setText(QStringLiteral("11"));
    form.leave();
    QVERIFY(form.other->hasFocus());
    QCoreApplication::processEvents();
    QVERIFY(form.other->hasFocus());
}

void TestEnhEdit::beforeExitCheckMayRefuse()
{
    Form form;
    QVERIFY(form.ready());
    int calls = 0;
    // The callback receives the box and an ok flag. Setting ok to false fails the check on
    // leaving, and it is called exactly once per exit.
    form.box->setOnBeforeExitCheck([&calls](TEnhEdit *, bool &ok) {
        ++calls;
        ok = false;
    });
    form.box->setErrorAction(eDoNotExit);
    form.enter();
    QTest::keyClicks(form.box, "abc");
    form.leave();
    QCOMPARE(calls, 1);
    QVERIFY(!form.box->lastCheckPassed());
    QTRY_VERIFY(form.box->hasFocus());
}

// ---- values ------------------------------------------------------------------

void TestEnhEdit::asInteger_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    // The dot is read as a thousands separator, so "1.234" gives 1234.
    QTest::newRow("German thousands separator") << cInteger << "1.234" << 1234;
    QTest::newRow("largest") << cInteger << "2.147.483.647" << 2147483647;
    // Values one past either 32-bit end give 0 rather than a wrapped number.
    QTest::newRow("one past the largest") << cInteger << "2147483648" << 0;
    // -2147483647 - 1 writes the smallest int without a literal that overflows.
    QTest::newRow("smallest") << cInteger << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("one below the smallest") << cInteger << "-2147483649" << 0;
    QTest::newRow("minus inside") << cInteger << "12-3" << 0;
    QTest::newRow("empty") << cInteger << "" << 0;
    // AsInteger gives 0 for a box whose mode is not cInteger, even for "12".
    QTest::newRow("not a whole-number box") << cReal << "12" << 0;
}

void TestEnhEdit::asInteger()
{
    QFETCH(tCheckMode, mode);
    QFETCH(QString, text);
    QFETCH(int, value);
    TEnhEdit box;
    box.setCheckMode(mode);
    box.setText(text);
    QCOMPARE(box.AsInteger(), value);
}

void TestEnhEdit::stringValueAndClear()
{
    TEnhEdit box;
    box.setCheckMode(cInteger);
    // setStringValue sets the text and runs the check. A failing "12-3" stays visible, but
    // StringValue returns an empty string for it.
    box.setStringValue(QStringLiteral("12-3"));
    QCOMPARE(box.text(), QStringLiteral("12-3"));
    QVERIFY(!box.lastCheckPassed());
    QCOMPARE(box.StringValue(), QString());
    box.setStringValue(QStringLiteral("77"));
    QCOMPARE(box.StringValue(), QStringLiteral("77"));

    // Clear empties the text, and whether that passes depends only on setEmptyIsValid.
    box.setEmptyIsValid(false);
    box.Clear();
    QVERIFY(!box.lastCheckPassed());
    QVERIFY(box.text().isEmpty());
    box.setEmptyIsValid(true);
    box.Clear();
    QVERIFY(box.lastCheckPassed());
}

void TestEnhEdit::upperCaseBoxWithThreeCharacters()
{
    Form form;
    QVERIFY(form.ready());
    // The maximum length drops the fourth character, and upper case applies both to typed keys and
    // to pasted text.
    form.box->setMaxLength(3);
    form.box->setUpperCase(true);
    form.enter();
    QTest::keyClicks(form.box, "abcd");
    QCOMPARE(form.box->text(), QStringLiteral("ABC"));
    QCOMPARE(form.box->StringValue(), QStringLiteral("ABC"));

    form.box->clear();
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    QTest::keyClick(form.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.box->text(), QStringLiteral("XYZ"));
}

void TestEnhEdit::checkModeAndSeparatorSettings()
{
    TEnhEdit box;
    box.setText(QStringLiteral("12a"));
    // Setting a check mode checks the existing text again. "12a" fails for an integer box and is
    // cleared.
    box.setCheckMode(cInteger);
    QCOMPARE(box.text(), QString());

    box.setText(QStringLiteral("1234567"));
    // Toggling separators regroups or ungroups the current text at once.
    box.setSeparator(true);
    QCOMPARE(box.text(), QStringLiteral("1.234.567"));
    box.setSeparator(false);
    QCOMPARE(box.text(), QStringLiteral("1234567"));

    box.setText(QStringLiteral("1:2:3:4"));
    box.setCheckMode(cTime);
    QCOMPARE(box.text(), QString());
    QVERIFY(!box.lastCheckPassed());
}

void TestEnhEdit::emptyChangeIsRaisedOnEachFlip()
{
    TEnhEdit box;
    // emptyChanged fires only when the text switches between empty and non-empty. "" to "a" fires,
    // "a" to "ab" does not, the first clear fires, and the second clear does not.
    QSignalSpy changes(&box, &TEnhEdit::emptyChanged);
    box.setText(QStringLiteral("a"));
    box.setText(QStringLiteral("ab"));
    QCOMPARE(changes.count(), 1);
    box.clear();
    QCOMPARE(changes.count(), 2);
    box.clear();
    QCOMPARE(changes.count(), 2);
}

// ---- the button --------------------------------------------------------------

void TestEnhEdit::buttonSitsInsideTheRightEdge()
{
    Form form;
    QVERIFY(form.ready());
    TEnhEdit *box = form.box;
    // The button exists only while it is visible: button() is null before setButtonVisible(true)
    // and again after it is hidden.
    QVERIFY(!box->button());
    box->setButtonVisible(true);
    box->setFixedWidth(417);
    // processEvents lets the resize reach the box before the button's position is read.
    QCoreApplication::processEvents();
    QToolButton *button = box->button();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("..."));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button->width(), button->height());
    QVERIFY(button->geometry().right() < box->width());
    QVERIFY(button->geometry().right() >= box->width() - 4);
    // The right text margin is one pixel more than the square button, so the text stops short of
    // the button.
    QCOMPARE(box->textMargins().right(), button->height() + 1);

    box->setFixedWidth(300);
    QCoreApplication::processEvents();
    QVERIFY(button->geometry().right() < 300 && button->geometry().right() >= 296);

    box->setButtonCaption(QStringLiteral("…"));
    QCOMPARE(button->text(), QStringLiteral("…"));
    box->setButtonVisible(false);
    QVERIFY(!box->button());
    QCOMPARE(box->textMargins(), QMargins());
}

void TestEnhEdit::buttonClickRaisesTheEvent()
{
    Form form;
    QVERIFY(form.ready());
    form.box->setButtonVisible(true);
    QSignalSpy clicks(form.box, &TEnhEdit::buttonClicked);
    QTest::mouseClick(form.box->button(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);

    // While the box is read-only, clicks raise no buttonClicked signal unless
    // setButtonNeverReadOnly is set.
    form.box->setReadOnly(true);
    QTest::mouseClick(form.box->button(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    form.box->setButtonNeverReadOnly(true);
    QTest::mouseClick(form.box->button(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 2);
}

void TestEnhEdit::ctrlEnterPressesTheButtons()
{
    Form form;
    QVERIFY(form.ready());
    auto *enterButton = new QPushButton(QStringLiteral("Los"), &form.window);
    QSignalSpy pressed(enterButton, &QPushButton::clicked);
    form.box->setCheckMode(cInteger);
    form.box->setSeparator(true);
    form.box->setEnterButton(enterButton);
    form.enter();

    // A text that fails the check presses nothing.
    form.box->setText(QStringLiteral("1-1"));
    // Ctrl+Enter runs the check first. The failing "1-1" leaves the enter button unpressed.
    QTest::keyClick(form.box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(pressed.count(), 0);

    form.box->setText(QStringLiteral("1234"));
    QTest::keyClick(form.box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(pressed.count(), 1);
    // Shown with separators by the check, plain again for editing on.
    QCOMPARE(form.box->text(), QStringLiteral("1234"));

    // The box's own button goes first.
    form.box->setButtonVisible(true);
    QSignalSpy clicks(form.box, &TEnhEdit::buttonClicked);
    QTest::keyClick(form.box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(pressed.count(), 1);
}

QTEST_MAIN(TestEnhEdit)
#include "tst_gui_enhedit.moc"
