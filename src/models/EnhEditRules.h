#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The rules of the checked edit box as pure functions, so that they are
// tested without a widget; TEnhEdit (the widget) applies them.

enum tCheckMode { cNone, cInteger, cReal, cDate, cTime, cHHMM, cHHMMDuration };

enum tErrorAction { eClearField = 0x1, eDoNotExit = 0x2, eBeep = 0x4 };

struct tEnhEditPropertiers {
    tCheckMode CheckMode = cNone;
    bool EmptyIsValid = true;
    int ErrorAction = 0;          // set of tErrorAction flags
    bool Separator = false;
    bool CheckOnEnter = true;

    // EmptyIsValid is forced to true while ErrorAction contains eDoNotExit.
    bool effectiveEmptyIsValid() const { return EmptyIsValid || (ErrorAction & eDoNotExit); }
};

enum class KeystrokeVerdict {
    PassThrough,   // Ctrl+C, Ctrl+V, Ctrl+X: not tested
    SpecialKey,    // Enter, line feed, Esc: raise OnSpecialKey, then drop
    Accept,        // insert as usual (after removing the selection)
    Reject,        // system sound, dropped
    DateForward,   // cDate: "+" moves the date one day forward (ShiftDateText), dropped
    DateBack,      // cDate: "-" moves the date one day back (ShiftDateText), dropped
};

// The keystroke test for the character `ch` typed into `currentText` (the
// whole text, a selected part included).
KeystrokeVerdict TestKeystroke(const tEnhEditPropertiers &props, QChar ch, const QString &currentText,
                               const QLocale &locale);

struct CheckOutcome {
    bool passed = false;
    QString text;          // the text after normalisation and reactions
    bool beep = false;     // eBeep applies
    QString failureText;   // why a normalisation failed; for diagnosis, never shown to the user
};

// Check(): normalises the text for the mode, checks it, applies eClearField
// and reports eBeep. `today` completes dates that leave out month or year.
CheckOutcome CheckText(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale,
                       QDate today = QDate::currentDate());

// AsInteger(): 0 unless cInteger mode and the check passes on a non-empty text.
int AsInteger(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale);

// StringValue: the (normalised) text if it passes the check, otherwise empty.
QString StringValue(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale,
                    QDate today = QDate::currentDate());

// The text with every thousands separator of `locale` removed (entering a number box).
QString RemoveThousandsSeparators(const QString &text, const QLocale &locale);

// The text after the Separator setting changed on a cInteger or cReal box:
// with separators the number in the display format (a text that is no number
// stays as it is), without them the thousands separators removed. Other
// modes and an empty text are left unchanged.
QString ApplySeparatorSetting(const QString &text, tCheckMode mode, bool separator, const QLocale &locale);

// "+" and "-" in a cDate box: the date of the text moved by `days`, in the
// locale's short form; an empty text starts from today. Nothing when the
// text is no date.
std::optional<QString> ShiftDateText(const QString &text, int days, const QLocale &locale,
                                     QDate today = QDate::currentDate());

// Ctrl+Insert and Ctrl+"." in the date and time modes: today's date (cDate),
// the current time (cTime) or the current hours and minutes (cHHMM,
// cHHMMDuration), written so that the box's own check passes. Empty for the
// other modes.
QString CurrentValueText(tCheckMode mode, const QLocale &locale,
                         const QDateTime &now = QDateTime::currentDateTime());
