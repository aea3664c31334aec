/*
 * Applies the check rules to a one-line edit box as the user types, leaves and presses its button.
 * Keys go through TestKeystroke, which accepts, refuses, drops or turns them into date steps.
 * Leaving the box runs Check, which writes back the normalised text, may beep and stores the
 * result. Number modes show thousands separators only while the box has no focus. An optional tool
 * button inside the right edge emits buttonClicked, or opens a calendar popup in cDate mode.
 */
#include "ui/TEnhEdit.h"

#include "models/DisplayLocale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Character codes that keyPressEvent gives Return, Enter and Escape so TestKeystroke can judge
// them like typed characters.
constexpr char16_t kLineFeed = 10;
constexpr char16_t kEnter = 13;
constexpr char16_t kEscape = 27;

// The modes in which Ctrl+Insert or Ctrl+Period fills in the current value.
bool isDateOrTimeMode(tCheckMode mode)
{
    return mode == cDate || mode == cTime || mode == cHHMM || mode == cHHMMDuration;
}

} // namespace

// textChanged fires for every change, including setText; textEdited fires only for the user's own
// edits, so upper-casing never reacts to the box's own rewrites.
TEnhEdit::TEnhEdit(QWidget *parent) : QLineEdit(parent), m_buttonCaption(QStringLiteral("..."))
{
    connect(this, &QLineEdit::textChanged, this, &TEnhEdit::textChangedByAnyone);
    connect(this, &QLineEdit::textEdited, this, &TEnhEdit::textEditedByUser);
}

TEnhEdit::~TEnhEdit() = default;

void TEnhEdit::setCheckMode(tCheckMode mode)
{
    m_props.CheckMode = mode;
    // A text that fails the new mode's check is emptied rather than kept.
    if (!Check())
        clear();
}

void TEnhEdit::setSeparator(bool on)
{
    m_props.Separator = on;
    const QString shown = ApplySeparatorSetting(text(), m_props.CheckMode, on, DisplayLocale());
    if (shown != text())
        setText(shown);
}

void TEnhEdit::setUpperCase(bool on)
{
    m_upperCase = on;
    // The text is only rewritten when it has lower-case letters, which avoids needless textChanged
    // signals.
    if (on && text() != text().toUpper())
        setText(text().toUpper());
}

void TEnhEdit::setButtonVisible(bool visible)
{
    // Showing creates a fresh button with the stored caption; hiding deletes it and gives the text
    // its full width back.
    if (visible == buttonVisible())
        return;
    if (!visible) {
        delete m_button;
        m_button = nullptr;
        setTextMargins(0, 0, 0, 0);
        return;
    }
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("EnhEditButton"));
    m_button->setText(m_buttonCaption);
    m_button->setCursor(Qt::PointingHandCursor);
    // The button takes no focus, so clicking it does not move the focus out of the box and set off
    // the leave check.
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &TEnhEdit::pressButton);
    m_button->show();
    placeButton();
}

void TEnhEdit::setButtonCaption(const QString &caption)
{
    m_buttonCaption = caption;
    if (m_button)
        m_button->setText(caption);
}

void TEnhEdit::placeButton()
{
    if (!m_button)
        return;
    // A square as high as the box's inner height at its right edge; the text
    // keeps clear of it by that much and one pixel more.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // For example, a height of 24 and a frame of 2 give a 20-pixel square at x = width - 22, y =
    // 2, and a right text margin of 21.
    const int side = std::max(1, height() - 2 * frame);
    m_button->setGeometry(width() - frame - side, frame, side, side);
    setTextMargins(0, 0, side + 1, 0);
}

void TEnhEdit::pressButton()
{
    // A read-only box ignores its button unless m_buttonNeverReadOnly is set.
    if (isReadOnly() && !m_buttonNeverReadOnly)
        return;
    m_buttonModifiers =
        QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // A connected handler takes precedence over the calendar; in other modes, an unconnected
    // button does nothing.
    if (isSignalConnected(QMetaMethod::fromSignal(&TEnhEdit::buttonClicked)))
        emit buttonClicked();
    else if (m_props.CheckMode == cDate)
        showCalendar();
}

void TEnhEdit::showCalendar()
{
    // Only one calendar at a time. m_calendar is a QPointer, so it becomes null again once
    // WA_DeleteOnClose deletes the closed popup.
    if (m_calendar)
        return;
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setObjectName(QStringLiteral("EnhEditCalendar"));
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate date) {
        // The chosen date in the form the box's own check writes.
        setText(ShiftDateText(QString(), 0, DisplayLocale(), date).value_or(QString()));
        // The close deletes the popup, so it must not be used after this line.
        calendar->close();
        Check();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar = calendar;
    calendar->show();
}

bool TEnhEdit::Check()
{
    // The text is written back only when normalisation changed it, so an unchanged text emits no
    // textChanged.
    const CheckOutcome outcome = CheckText(m_props, text(), DisplayLocale());
    if (outcome.text != text())
        setText(outcome.text);
    if (outcome.beep)
        playErrorSound();
    m_lastCheck = outcome.passed;
    return m_lastCheck;
}

int TEnhEdit::AsInteger()
{
    if (m_props.CheckMode != cInteger)
        return 0;
    // Check can rewrite the text, so the number is read from the text as it is after the check.
    if (!Check() || text().isEmpty())
        return 0;
    return ::AsInteger(m_props, text(), DisplayLocale());
}

QString TEnhEdit::StringValue()
{
    return Check() ? text() : QString();
}

void TEnhEdit::setStringValue(const QString &value)
{
    setText(value);
    Check();
}

void TEnhEdit::Clear()
{
    clear();
    // Clearing runs no check. The stored result is set directly from the empty-is-valid rule.
    m_lastCheck = m_props.effectiveEmptyIsValid();
}

void TEnhEdit::playErrorSound()
{
    emit errorSound();
    QApplication::beep();
}

void TEnhEdit::textChangedByAnyone(const QString &text)
{
    // Fires only on a change between empty and not empty. For example, "" to "a" emits, and "a" to
    // "ab" does not. m_wasEmpty starts true to match the initially empty box.
    if (text.isEmpty() != m_wasEmpty) {
        m_wasEmpty = text.isEmpty();
        emit emptyChanged();
    }
}

void TEnhEdit::textEditedByUser(const QString &text)
{
    if (!m_upperCase || text == text.toUpper())
        return;
    // setText puts the cursor at the end, so the user's position is saved and restored.
    const int cursor = cursorPosition();
    setText(text.toUpper());
    setCursorPosition(cursor);
}

void TEnhEdit::ctrlEnter()
{
    // With CheckOnEnter, a failing text blocks Ctrl+Enter. The box's own button takes precedence
    // over the enter button.
    if (m_props.CheckOnEnter && !Check())
        return;
    if (m_button) {
        pressButton();
        return;
    }
    if (!m_enterButton)
        return;
    try {
        m_enterButton->click();
    } catch (...) {
        // What the pressed button raises is its own business, not the box's.
    }
    // After the click, a number box with separators shows plain digits again, the form used while
    // editing.
    if (isNumberMode() && m_props.Separator)
        setText(RemoveThousandsSeparators(text(), DisplayLocale()));
}

void TEnhEdit::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    // Ctrl+Enter works even in a read-only box. Every other key there gets only the default
    // handling.
    if (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        ctrlEnter();
        event->accept();
        return;
    }
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (ctrl && (key == Qt::Key_Insert || key == Qt::Key_Period) && isDateOrTimeMode(m_props.CheckMode)) {
        setText(CurrentValueText(m_props.CheckMode, DisplayLocale()));
        event->accept();
        return;
    }
    // Copy, paste and cut are never filtered: the check on leaving judges
    // what was pasted.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    // Return, Enter and Escape carry no usable text of their own, so they are given fixed codes.
    // Other keys use their first character.
    QChar ch;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ch = QChar(kEnter);
    else if (key == Qt::Key_Escape)
        ch = QChar(kEscape);
    else if (!event->text().isEmpty())
        ch = event->text().front();
    const char16_t code = ch.unicode();
    // Keys without a character (arrows, Delete, Home...) and control
    // characters the box has no rule for (Ctrl+C/V/X among them) edit as usual.
    if (ch.isNull() || (code < 32 && code != 8 && code != kLineFeed && code != kEnter && code != kEscape)) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    switch (TestKeystroke(m_props, ch, text(), DisplayLocale())) {
    case KeystrokeVerdict::PassThrough:
    case KeystrokeVerdict::Accept:
        QLineEdit::keyPressEvent(event);
        return;
    case KeystrokeVerdict::SpecialKey:
        emit specialKey(ch);
        event->accept();
        return;
    case KeystrokeVerdict::Reject:
        playErrorSound();
        event->accept();
        return;
    case KeystrokeVerdict::DateForward:
    case KeystrokeVerdict::DateBack: {
        // '+' moves one day forward, and any other character with these verdicts moves one day
        // back. If the text yields no date, it stays unchanged.
        const int days = ch == u'+' ? 1 : -1;
        if (const std::optional<QString> moved = ShiftDateText(text(), days, DisplayLocale()))
            setText(*moved);
        event->accept();
        return;
    }
    }
}

void TEnhEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The user edits plain digits; the separators come back on leaving.
    if (event->reason() != Qt::PopupFocusReason && isNumberMode()) {
        const QString plain = RemoveThousandsSeparators(text(), DisplayLocale());
        if (plain != text())
            setText(plain);
    }
}

void TEnhEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Moving to a popup, such as the calendar, is not leaving the box, so no check runs.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    bool ok = Check();
    // The handler runs only for a passing text. It can veto the text, and its verdict replaces the
    // stored result.
    if (ok && m_beforeExitCheck) {
        m_beforeExitCheck(this, ok);
        m_lastCheck = ok;
    }
    // The focus is taken back from a zero-length timer, after the current focus change has
    // finished. The QPointer skips this if the box was deleted meanwhile.
    if (!ok && (m_props.ErrorAction & eDoNotExit)) {
        QPointer<TEnhEdit> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->setFocus(Qt::OtherFocusReason);
        });
    }
}

void TEnhEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The frame metric and the height decide the button's size, so it is placed again after a
    // resize, font change or style change.
    placeButton();
}

void TEnhEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        placeButton();
}
