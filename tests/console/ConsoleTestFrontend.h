#pragma once

// A console frontend that answers the session's questions from a list and
// records everything the session shows, for the tests that drive the
// console without its window.

#include "console/ConsoleFrontend.h"

#include <QList>
#include <QPair>
#include <QStringList>

struct ConsoleTestFrontend : ConsoleFrontend {
    QList<bool> answers;      // to the confirmations, in order; No once they run out
    QStringList questions;
    QStringList informations;
    QStringList errors;
    QStringList statusTexts;
    int editorCleared = 0;
    QList<QPair<qsizetype, qsizetype>> selections; // start and length of each statement selected
    QString exportFile;       // what the file dialog gives back (empty: cancelled)
    QList<ExportFormat> fileDialogs;

    bool confirm(const QString &question) override
    {
        questions << question;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void showMessage(const QString &text, MessageKind kind) override
    {
        (kind == MessageKind::Information ? informations : errors) << text;
    }
    void setStatusText(const QString &text) override { statusTexts << text; }
    void clearEditor() override { ++editorCleared; }
    void selectStatement(qsizetype start, qsizetype length) override { selections.append({start, length}); }
    QString chooseExportFile(ExportFormat format) override
    {
        fileDialogs << format;
        return exportFile;
    }
};
