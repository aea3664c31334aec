#pragma once

// Shared pieces of the structure and index-statistics tests: a BlockingWork
// that runs on the caller's thread and stops the work at a given progress
// text, as "Abbrechen" would, and the tables of the structure fixture.

#include "console/BlockingWork.h"
#include "tables/ListedTable.h"

#include <QStringList>

namespace StructureTestSupport {

// Runs the work directly, records every progress text and reports a stop
// from the `stopAt`-th progress text on (1-based; 0 never stops).
class StoppingWork : public BlockingWork
{
public:
    explicit StoppingWork(int stopAt = 0) : m_stopAt(stopAt) {}
    void run(SqlConnection &, const std::function<void()> &work) override { work(); }
    bool cancelled() const override { return m_stopAt > 0 && progress.size() >= m_stopAt; }
    void showProgress(const QString &text) override { progress.append(text); }

    QStringList progress;

private:
    int m_stopAt;
};

inline ListedTable listed(const QString &catalogueName)
{
    QString shown = catalogueName.left(1).toUpper() + catalogueName.mid(1).toLower();
    return {shown, catalogueName};
}

} // namespace StructureTestSupport
