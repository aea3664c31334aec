#pragma once

// Makes the standard dialogs and controls German: installs Qt's German
// translation (qtbase_de.qm) and the program's own German component texts,
// which take precedence. Runs once per program run, before the first window
// that should show them is created; later calls do nothing.
void ApplyComponentTexts();
