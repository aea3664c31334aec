// Times SplitScript on generated console scripts and prints the throughput.
// Sizes are counted in characters, which is the script's size in bytes as
// the console stores it (one byte per character).
//
//   bench_splitscript            5 MB and 50 MB scripts, plus blocks with lone quotes
//   bench_splitscript SIZE_MB    one realistic script of that size

#include "console/ScriptSplitter.h"

#include "BenchMeasure.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using BenchMeasure::threadCpuMs;

// Statements of about 100 characters as technicians write them: literals with
// semicolons and doubled quotes, quoted names, CR LF line breaks, an
// occasional procedure block.
QString realisticScript(qsizetype targetChars, qsizetype *statementCount)
{
    QString script;
    script.reserve(targetChars + 256);
    qsizetype count = 0;
    for (qsizetype i = 0; script.size() < targetChars; ++i) {
        const QString n = QString::number(i);
        switch (i % 5) {
        case 0:
            script += u"insert into ARTIKEL (NR, NAME, PREIS, LAGER) values ("_qs + n
                + u", 'Schraube M8; verzinkt, 100 Stück', 12.50, 'A-17-03');\r\n"_qs;
            break;
        case 1:
            script += u"update KUNDEN\r\n   set NAME = 'O''Brien & Söhne', GEAENDERT_AM = CURRENT_DATE\r\n where NR = "_qs + n
                + u" and ORT = 'Köln';\r\n"_qs;
            break;
        case 2:
            script += u"select \"Maß;Einheit\", NAME from ARTIKEL\r\n where NR between "_qs + n
                + u" and 99999 order by 1, 2;\r\n"_qs;
            break;
        case 3:
            script += u"delete from PROTOKOLL\r\n where TEXT like '%;%' and ID < "_qs + n
                + u" and BENUTZER = 'administrator';\r\n\r\n"_qs;
            break;
        default:
            script += u"/begin/create trigger T"_qs + n + u" for X before insert as begin new.A = 1; end/end/;\r\n"_qs;
            break;
        }
        ++count;
    }
    *statementCount = count;
    return script;
}

// A script of one repeated unit. With "/begin/\"/end/ \";" every block holds a
// lone quote, so a literal implementation would scan the rest of the script
// once per statement.
QString blockScript(qsizetype targetChars, const QString &unit)
{
    QString script;
    script.reserve(targetChars + unit.size());
    while (script.size() < targetChars)
        script += unit;
    return script;
}

struct Timing {
    double bestWallMs = 1e300;
    double bestCpuMs = 1e300;
    qsizetype statements = 0;
};

Timing timeSplit(const QString &script, int rounds)
{
    Timing timing;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const QStringList statements = SplitScript(script);
        timing.bestCpuMs = std::min(timing.bestCpuMs, threadCpuMs() - cpuStart);
        timing.bestWallMs = std::min(timing.bestWallMs, double(timer.nsecsElapsed()) / 1e6);
        timing.statements = statements.size();
    }
    return timing;
}

void printHeader()
{
    std::printf("%-30s %6s %12s %9s %9s %9s %10s %12s\n", "Skript", "MB", "Anweisungen", "Wand ms", "CPU ms",
                "MB/s CPU", "CPU ms/MB", "CPU ns/Anw.");
}

void report(const char *label, const QString &script, const Timing &timing)
{
    const double mb = double(script.size()) / 1e6;
    std::printf("%-30s %6.1f %12lld %9.1f %9.1f %9.1f %10.2f %12.1f\n", label, mb,
                static_cast<long long>(timing.statements), timing.bestWallMs, timing.bestCpuMs,
                mb / (timing.bestCpuMs / 1000.0), timing.bestCpuMs / mb,
                timing.bestCpuMs * 1e6 / double(std::max<qsizetype>(timing.statements, 1)));
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = 3;
    if (argc > 1) {
        const qsizetype chars = qsizetype(std::atof(argv[1]) * 1e6);
        qsizetype count = 0;
        const QString script = realisticScript(chars, &count);
        printHeader();
        report("realistisch", script, timeSplit(script, rounds));
        return 0;
    }

    std::printf("SplitScript, beste von %d Runden\n", rounds);
    printHeader();
    for (const qsizetype chars : {qsizetype(5'000'000), qsizetype(50'000'000)}) {
        qsizetype count = 0;
        const QString script = realisticScript(chars, &count);
        const Timing timing = timeSplit(script, rounds);
        if (timing.statements != count) {
            std::fprintf(stderr, "Falsche Anzahl Anweisungen: %lld statt %lld\n",
                         static_cast<long long>(timing.statements), static_cast<long long>(count));
            return 1;
        }
        report(chars < 10'000'000 ? "realistisch 5 MB" : "realistisch 50 MB", script, timing);
    }
    // Next to each, the same shape without the lone quotes: the statement
    // count, not the quotes, sets the cost, and twice the size takes twice the time.
    for (const qsizetype chars : {qsizetype(10'000'000), qsizetype(20'000'000)}) {
        const bool small = chars < 15'000'000;
        const QString lone = blockScript(chars, u"/begin/\"/end/ \";"_qs);
        report(small ? "Blöcke mit Einzelquote 10 MB" : "Blöcke mit Einzelquote 20 MB", lone, timeSplit(lone, rounds));
        const QString plain = blockScript(chars, u"/begin/x/end/ x;"_qs);
        report(small ? "Blöcke ohne Quote 10 MB" : "Blöcke ohne Quote 20 MB", plain, timeSplit(plain, rounds));
    }
    return 0;
}
