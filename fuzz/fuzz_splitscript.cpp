// Feeds arbitrary bytes to SplitScript as console text and checks what must
// hold for every script: the split ends, no statement is empty, and, for a
// script without comments and client directives, the result equals that of
// the plain step-by-step rules (which copy the rest of the script per
// statement and are only fit for small inputs like these). The script reader
// of every database kind gets the same text: it must end and give statements
// that lie inside the script.

#include "common/Windows1252.h"
#include "console/ScriptReader.h"
#include "console/ScriptSplitter.h"

#include "../tests/console/LiteralScriptSplitter.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void failWith(const char *what, const QString &script)
{
    std::fprintf(stderr, "%s\nSkript: %s\n", what, script.toUtf8().constData());
    std::abort();
}

// Comments and the directives of the servers' clients are where the reader
// goes beyond the plain rules.
bool hasCommentsOrDirectives(const QString &script)
{
    static const QRegularExpression directive(
        QStringLiteral("--|/\\*|set[\\x00-\\x20]+term|delimiter|(^|[\\r\\n])[\\x00-\\x20]*(go|/)[\\x00-\\x20]*([\\r\\n;]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    return directive.match(script).hasMatch();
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
    if (!hasCommentsOrDirectives(script) && statements != LiteralScriptSplitter::split(script))
        failWith("Zerlegung weicht von den schrittweisen Regeln ab", script);

    for (const ScriptDialect dialect : {ScriptDialect::Any, ScriptDialect::Firebird, ScriptDialect::Oracle,
                                        ScriptDialect::SqlServer, ScriptDialect::MySql}) {
        qsizetype end = 0;
        for (const ScriptStatement &statement : ReadScript(script, dialect)) {
            if (statement.text.isEmpty() || statement.start < end || statement.length < 0
                || statement.start + statement.length > script.size() || statement.codeStart > statement.text.size())
                failWith("Anweisung liegt nicht im Skript", script);
            end = statement.start + statement.length;
        }
    }
    return 0;
}
