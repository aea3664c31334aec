#pragma once

// Helpers for the grid's widget tests: answering modal boxes and dialogs
// from a timer while the code under test waits in their event loop.

#include "support/gui/ModalAnswers.h"
#include "support/gui/ShownWidget.h"

#include <QDialog>

using ModalAnswers::answerMessageBox;
using ModalAnswers::whenModalShows;
