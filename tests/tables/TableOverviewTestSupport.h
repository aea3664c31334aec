#pragma once

// The pieces the table overview's tests share: a frontend that answers the
// questions from a script and records what it was asked and told, work that
// stops itself at a given table, and the rows of the list as text.

#include "console/BlockingWork.h"
#include "tables/TableOverview.h"
#include "tables/TableOverviewFrontend.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace TableOverviewTestSupport {

class ScriptedFrontend : public TableOverviewFrontend
{
public:
    // Answers the questions in order; a question beyond them gets No.
    QList<bool> answers;
    std::optional<QString> folder;
    QStringList questions;
    int folderRequests = 0;
    QList<std::pair<QString, MessageKind>> messages;
    QStringList shownLog;
    int logShown = 0;
    int row = -1;
    int pendingEditsStored = 0;
    bool frozen = false;
    int actionsEnded = 0;

    bool confirm(const QString &question) override
    {
        questions.append(question);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    std::optional<QString> chooseFolder(Transfer) override
    {
        ++folderRequests;
        return folder;
    }
    void message(const QString &text, MessageKind kind) override { messages.append({text, kind}); }
    void showImportLog(const QStringList &lines) override
    {
        shownLog = lines;
        ++logShown;
    }
    int currentRow() const override { return row; }
    void setCurrentRow(int newRow) override { row = newRow; }
    void storePendingEdit() override { ++pendingEditsStored; }
    void freezeDisplay(bool on) override { frozen = on; }
    void actionEnded() override { ++actionsEnded; }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &message : messages)
            texts.append(message.first);
        return texts;
    }
};

// Runs the work on the caller's thread and counts as stopped from the
// progress text with number `stopAt` on (1 = the first), as if the user had
// pressed "Abbrechen" while the table before it was worked on.
class StoppingWork : public BlockingWork
{
public:
    explicit StoppingWork(int stopAt) : m_stopAt(stopAt) {}

    void run(SqlConnection &, const std::function<void()> &work) override { work(); }
    bool cancelled() const override { return m_progressCount >= m_stopAt; }
    void showProgress(const QString &text) override
    {
        ++m_progressCount;
        progressTexts.append(text);
    }

    QStringList progressTexts;

private:
    int m_stopAt;
    int m_progressCount = 0;
};

// Runs the work on the caller's thread and counts as stopped from the
// `stopAt`-th question whether it was stopped on: the user pressed
// "Abbrechen" while a table's records were read.
class StopDuringTable : public BlockingWork
{
public:
    explicit StopDuringTable(int stopAt) : m_stopAt(stopAt) {}

    void run(SqlConnection &, const std::function<void()> &work) override { work(); }
    bool cancelled() const override { return ++m_asked >= m_stopAt; }

private:
    int m_stopAt;
    mutable int m_asked = 0;
};

// "mark|name|count" per row, "-" for an empty value.
inline QStringList rowTexts(const TableOverview &overview)
{
    QStringList texts;
    for (const TableOverviewRow &row : overview.model().rows()) {
        texts.append(QStringLiteral("%1|%2|%3")
                         .arg(row.checked ? QString::number(*row.checked) : QStringLiteral("-"), row.table.name,
                              row.recordCount ? QString::number(*row.recordCount) : QStringLiteral("-")));
    }
    return texts;
}

// Marks the rows whose shown name is in `names`.
inline void mark(TableOverview &overview, const QStringList &names)
{
    for (int r = 0; r < overview.model().rowCount(); ++r)
        overview.model().setChecked(r, names.contains(overview.model().row(r).table.name) ? 1 : 0);
}

} // namespace TableOverviewTestSupport
