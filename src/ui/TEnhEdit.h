#pragma once

#include "models/EnhEditRules.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QToolButton;

// The checked edit box: a one-line edit that lets through only the
// keystrokes its check mode allows, checks and normalises its text when the
// user leaves it, gives the text as a typed value and can show a small "..."
// button inside its right edge. The rules themselves are EnhEditRules; this
// class applies them to the keys, the focus and the button.
//
// The box never shows a message. A failed check shows in its result, in
// StringValue() (empty), AsInteger() (0) and the ErrorAction reactions.
class TEnhEdit : public QLineEdit
{
    Q_OBJECT
public:
    // OnBeforeExitCheck: raised when the user leaves a box whose text passed
    // the check; setting `ok` to false declares the text invalid.
    using BeforeExitCheck = std::function<void(TEnhEdit *sender, bool &ok)>;

    explicit TEnhEdit(QWidget *parent = nullptr);
    ~TEnhEdit() override;

    const tEnhEditPropertiers &CheckProperties() const { return m_props; }
    // Runs the check; a text that fails it is emptied.
    void setCheckMode(tCheckMode mode);
    // Reformats a whole or real number at once (with separators: the display
    // form; without: separators removed).
    void setSeparator(bool on);
    void setEmptyIsValid(bool on) { m_props.EmptyIsValid = on; }
    void setErrorAction(int actions) { m_props.ErrorAction = actions; }
    void setCheckOnEnter(bool on) { m_props.CheckOnEnter = on; }
    // The button Ctrl+Enter presses when the box has no button of its own.
    void setEnterButton(QAbstractButton *button) { m_enterButton = button; }

    // Letters are shown and stored in capitals (typed and pasted ones).
    void setUpperCase(bool on);
    bool upperCase() const { return m_upperCase; }

    void setButtonVisible(bool visible);
    bool buttonVisible() const { return m_button != nullptr; }
    void setButtonNeverReadOnly(bool on) { m_buttonNeverReadOnly = on; }
    void setButtonCaption(const QString &caption);
    QString buttonCaption() const { return m_buttonCaption; }
    QToolButton *button() const { return m_button; }
    // Shift, Ctrl and Alt as they were held when the button was last pressed.
    Qt::KeyboardModifiers buttonModifiers() const { return m_buttonModifiers; }
    // Presses the button as a click or Ctrl+Enter does.
    void pressButton();

    void setOnBeforeExitCheck(BeforeExitCheck check) { m_beforeExitCheck = std::move(check); }

    // Normalises the text for the mode, checks it, applies the reactions,
    // stores and returns the result.
    bool Check();
    bool lastCheckPassed() const { return m_lastCheck; }
    // The whole number of a cInteger box: 0 for another mode, an empty text
    // or a text that fails the check.
    int AsInteger();
    // The text if it passes the check, otherwise empty.
    QString StringValue();
    void setStringValue(const QString &value);
    // Empties the box; the stored check result becomes EmptyIsValid.
    void Clear();

    // The calendar of a cDate box whose button has no OnButtonClick (while shown).
    QCalendarWidget *calendarPopup() const { return m_calendar; }

signals:
    // OnSpecialKey: Enter, line feed or Esc was typed (and dropped).
    void specialKey(QChar key);
    // OnEmptyChange: the text went from empty to not empty or back.
    void emptyChanged();
    // OnButtonClick.
    void buttonClicked();
    // The box played its error sound (a refused key, eBeep).
    void errorSound();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void playErrorSound();
    void textChangedByAnyone(const QString &text);
    void textEditedByUser(const QString &text);
    void placeButton();
    void ctrlEnter();
    void showCalendar();
    bool isNumberMode() const { return m_props.CheckMode == cInteger || m_props.CheckMode == cReal; }

    tEnhEditPropertiers m_props;
    bool m_lastCheck = true;
    bool m_wasEmpty = true;
    bool m_upperCase = false;
    bool m_buttonNeverReadOnly = false;
    QString m_buttonCaption;
    QToolButton *m_button = nullptr;
    QPointer<QAbstractButton> m_enterButton;
    QPointer<QCalendarWidget> m_calendar;
    Qt::KeyboardModifiers m_buttonModifiers;
    BeforeExitCheck m_beforeExitCheck;
};
