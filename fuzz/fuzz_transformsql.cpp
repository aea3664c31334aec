// Feeds arbitrary bytes to TransformSQL as an Oracle 8 statement. A join
// error is an expected answer; a crash, a hang or a sanitizer report is not.
//
// Input layout: the first byte chooses an optional LOB parameter list (its low
// bits pick entries from a fixed set, including names that are prefixes of
// each other), the rest is the statement as UTF-8.
#include "db/DatabaseKind.h"
#include "db/SqlTransformer.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

QStringList lobParamsFor(std::uint8_t selector)
{
    static const std::array<const char *, 7> kEntries = {
        "TXT=ORACLOB", "TXT2=ORABLOB", "PIC=ORABLOB", "ID=ORACLOB", "X=NONE", "=ORACLOB", "A B=ORACLOB",
    };
    QStringList params;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (selector & (1u << i))
            params.append(QString::fromLatin1(kEntries[i]));
    }
    return params;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool versionSet = [] {
        SetOracleServerVersion(QStringLiteral("8.1.7"));
        return true;
    }();
    (void)versionSet;

    if (size == 0)
        return 0;
    const QStringList lobParams = (data[0] & 0x80) ? lobParamsFor(data[0]) : QStringList();
    const QString statement =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        const QString result = TransformSQL(statement, dkOracle, lobParams);
        (void)result;
    } catch (const SqlTransformError &) {
        // A join that cannot be read is reported, not a fault.
    }
    return 0;
}
