#pragma once

#include "common/Error.h"

#include <QCoreApplication>

// Work the user stopped ("Abbrechen", Esc, Ctrl+C): the server was asked to
// stop it and it ended with an error. A script stops without asking.
class ExecutionCancelled : public QuendraError
{
public:
    ExecutionCancelled() : QuendraError(messageText()) {}

    static QString messageText()
    {
        return QCoreApplication::translate("ExecutionCancelled", "Die Ausführung wurde abgebrochen.");
    }
};
