// Typing in the console's editor with SQL highlighting over a 1 MB script:
// the time one keystroke takes (the key event, the re-highlighting of what
// changed, and the repaint), typed at the start, in the middle and at the end
// of the script (after one untimed key that brings the place on screen).
// Prints each position's worst and median keystroke and ends
// with one line "keystroke_ms=A": the worst of the three positions.
//
//   bench_editor [MB]        (default 1)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "console/gui/SqlEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A script of statements with keywords, literals, comments over lines and
// parameters, about `bytes` characters long.
QString makeScript(qsizetype bytes)
{
    const QString pieces[] = {
        QStringLiteral("select KUNDEN_NR, NAME, ORT from KUNDEN where NAME like 'M%' and ORT = :ort;\n"),
        QStringLiteral("/* Monatsabschluss:\n   alle offenen Posten */\n"),
        QStringLiteral("update ARTIKEL set PREIS = PREIS * 1.05 where GRUPPE = 'Schrauben; lose' -- Preis\n"),
        QStringLiteral("insert into POS (KZ, MENGE, TEXT) values ('A', 5, 'it''s a \"quoted\" text');\n"),
    };
    QString script;
    script.reserve(bytes + 200);
    for (int i = 0; script.size() < bytes; ++i)
        script += pieces[i % 4];
    return script;
}

void typeKey(QWidget *editor, QChar character)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(editor, &release);
}

struct Figures {
    double worst = 0;
    double median = 0;
};

Figures typeAt(SqlEditor &editor, int position, int keystrokes)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(position);
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
    // The first key after the jump lays out and paints the new place once;
    // that is the jump's cost, not typing.
    typeKey(&editor, QLatin1Char('x'));
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < keystrokes; ++i) {
        QElapsedTimer clock;
        clock.start();
        typeKey(&editor, QLatin1Char(i % 5 == 4 ? '\'' : 'x'));
        editor.viewport()->repaint();
        QCoreApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.back(), times[times.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
    const QString script = makeScript(qsizetype(megabytes * 1024 * 1024));

    SqlEditor editor;
    editor.resize(900, 600);
    editor.show();
    QElapsedTimer loading;
    loading.start();
    editor.setPlainText(script);
    QCoreApplication::processEvents();
    std::printf("script: %.2f MB, %d lines, loaded and highlighted in %.0f ms\n", double(script.size()) / 1048576.0,
                editor.document()->blockCount(), double(loading.nsecsElapsed()) / 1e6);

    constexpr int Keystrokes = 40;
    const int length = editor.document()->characterCount() - 1;
    const struct {
        const char *name;
        int position;
    } places[] = {{"start", 0}, {"middle", length / 2}, {"end", length}};
    double worst = 0;
    for (const auto &place : places) {
        const Figures figures = typeAt(editor, place.position, Keystrokes);
        std::printf("%-6s  worst %.2f ms  median %.2f ms  (%d keystrokes)\n", place.name, figures.worst,
                    figures.median, Keystrokes);
        worst = std::max(worst, figures.worst);
    }
    std::printf("keystroke_ms=%.2f\n", worst);
    return 0;
}
