#pragma once

// Makes the standard dialogs and controls German: installs Qt's German
// translation (qtbase_de.qm) and the program's own German component texts,
// which take precedence. Runs once per program run, before the first window
// that should show them is created; later calls do nothing.
void ApplyComponentTexts();

// Gives Qt's own widgets (the file dialog's sizes and dates, the date
// editors) German forms where the process runs under the C/POSIX locale,
// as every text of the program is German; a real locale of the user stays.
// Call before the application object exists: Qt reads the locale from the
// environment once. Numbers in the C library keep the C form (see below).
void PreferGermanSystemLocale();
// After the application object exists: the C library's number conversions
// stay in C form (client libraries read and write numbers with them).
void KeepCNumbersInTheCLibrary();
