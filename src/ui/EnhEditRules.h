#pragma once

#include <QLocale>
#include <QString>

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
};

// The keystroke test for the character `ch` typed into `currentText` (the
// whole text, a selected part included).
KeystrokeVerdict TestKeystroke(const tEnhEditPropertiers &props, QChar ch, const QString &currentText,
                               const QLocale &locale);

struct CheckOutcome {
    bool passed = false;
    QString text;          // the text after normalisation and reactions
    bool beep = false;     // eBeep applies
};

// Check(): normalises the text for the mode, checks it, applies eClearField
// and reports eBeep.
CheckOutcome CheckText(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale);

// AsInteger(): 0 unless cInteger mode and the check passes on a non-empty text.
int AsInteger(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale);

// StringValue: the text if it passes the check, otherwise empty.
QString StringValue(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale);

// The text with every thousands separator of `locale` removed (entering a number box).
QString RemoveThousandsSeparators(const QString &text, const QLocale &locale);
