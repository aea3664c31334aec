#pragma once

#include <QString>

// The kinds of ShowMsg's message box.
enum class MsgKind { Warning, Error, Information, Confirmation };

// The program's message helper: when no window of the program is active it
// first plays the alert sound, then shows a modal box with the text, the
// kind's icon and one OK button.
void ShowMsg(const QString &text, MsgKind kind);

// Plays the alert sound of a kind. QApplication::beep() unless replaced here;
// tests replace it to hear whether ShowMsg played it. An empty function
// returns to the beep. Returns the sound that was in place.
using AlertSound = void (*)(MsgKind kind);
AlertSound SetAlertSound(AlertSound sound);
