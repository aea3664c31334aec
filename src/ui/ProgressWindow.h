#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The program's one progress window and one wait window. Opening one that is
// already open does nothing; stepping or closing one that is not open does
// nothing.
void ShowProgress(const QString &message, int max, int position);
void StepProgress(int delta);
void CloseProgress();

void ShowWaitMessage(const QString &caption, const QString &message);
void CloseWaitMessage();

// The millisecond ticks the progress window measures time with: TickCount()
// unless replaced here (tests step the clock by hand). An empty function
// returns to TickCount().
using ProgressTickSource = std::function<quint32()>;
void SetProgressTickSource(ProgressTickSource source);
