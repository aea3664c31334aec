#include "batch/ScriptFile.h"

#include "common/Error.h"
#include "common/InputTextFile.h"
#include "common/Windows1252.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ScriptFile", text);
}

// How the bytes of a script read as UTF-8.
struct Utf8Check {
    qsizetype firstBadByte = -1; // -1: all of it is valid UTF-8
    bool multiByte = false;      // it holds at least one valid multi-byte sequence
};

// The length of the valid UTF-8 sequence at `i` (1 for ASCII), 0 when none starts there.
int utf8SequenceLength(const unsigned char *p, qsizetype n, qsizetype i)
{
    const unsigned char b = p[i];
    if (b < 0x80)
        return 1;
    int extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
    } else if (b == 0xE0) {
        extra = 2, lo = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
        extra = 2;
    } else if (b == 0xED) {
        extra = 2, hi = 0x9F; // no surrogates
    } else if (b == 0xF0) {
        extra = 3, lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
        extra = 3;
    } else if (b == 0xF4) {
        extra = 3, hi = 0x8F;
    } else {
        return 0;
    }
    if (n - i - 1 < extra || p[i + 1] < lo || p[i + 1] > hi)
        return 0;
    for (int k = 2; k <= extra; ++k) {
        if (p[i + k] < 0x80 || p[i + k] > 0xBF)
            return 0;
    }
    return extra + 1;
}

Utf8Check checkUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    Utf8Check check;
    for (qsizetype i = 0; i < n;) {
        const int length = utf8SequenceLength(p, n, i);
        if (length == 0) {
            if (check.firstBadByte < 0)
                check.firstBadByte = i;
            ++i;
            continue;
        }
        check.multiByte = check.multiByte || length > 1;
        i += length;
    }
    return check;
}

// UTF-8 when the bytes are valid UTF-8, Windows-1252 when they hold no
// UTF-8 character at all. A file with both would lose either its UTF-8
// characters (read as Windows-1252, "Ã´" for "ô") or its other bytes, so it
// is refused, naming the line of the first byte that is not UTF-8.
QString decodeScript(const QByteArray &bytes, const QString &fileName)
{
    const Utf8Check check = checkUtf8(bytes);
    if (check.firstBadByte < 0 || !check.multiByte)
        return Windows1252::decodeUtf8OrWindows1252(bytes);
    const qsizetype line = bytes.first(check.firstBadByte).count('\n') + 1;
    throw QuendraError(tr("Die Datei %1 enthält UTF-8-Zeichen, aber in Zeile %2 ein Byte, das kein UTF-8 ist "
                          "(Zeichen verschiedener Kodierungen gemischt). Sie wird nicht gelesen, damit kein Text "
                          "verfälscht wird; bitte die Datei einheitlich als UTF-8 speichern.")
                           .arg(fileName)
                           .arg(line));
}

} // namespace

QString ReadScriptFile(const QString &fileName)
{
    // Regular files only, and not beyond the size a script can have.
    const QByteArray bytes = ReadInputTextFile(fileName);
    QString script = decodeScript(bytes, fileName);
    // A byte order mark written by an editor is not part of the first statement.
    if (script.startsWith(QChar(0xFEFF)))
        script.remove(0, 1);
    return script;
}
