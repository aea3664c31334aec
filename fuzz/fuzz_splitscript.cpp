// Feeds arbitrary bytes to SplitScript as console text and checks what must
// hold for every script: the split ends, no statement is empty, and the
// result equals that of the plain step-by-step rules (which copy the rest of
// the script per statement and are only fit for small inputs like these).

#include "common/Windows1252.h"
#include "console/ScriptSplitter.h"

#include "../tests/console/LiteralScriptSplitter.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void failWith(const char *what, const QString &script)
{
    std::fprintf(stderr, "%s\nSkript: %s\n", what, script.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decoding, so both byte-to-text paths are fed.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString script = (data[0] & 1) ? Windows1252::decode(bytes) : QString::fromLatin1(bytes);

    const QStringList statements = SplitScript(script);
    for (const QString &statement : statements) {
        if (statement.isEmpty())
            failWith("leere Anweisung", script);
        // Classifying any statement must be safe.
        (void)IsSelectStatement(statement);
        (void)IsDdlStatement(statement);
    }
    if (statements != LiteralScriptSplitter::split(script))
        failWith("Zerlegung weicht von den schrittweisen Regeln ab", script);
    return 0;
}
