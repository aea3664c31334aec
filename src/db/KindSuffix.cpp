/*
 * Holds the fixed table of the four server kinds, each with its short name and whether a host
 * field comes first. It looks entries up by suffix, short name or kind. Every lookup walks the
 * same static array, built once on first use, and each fallback takes its first entry, Interbase.
 */
#include "db/KindSuffix.h"

KindSuffix::KindSuffix(DatabaseKind kind, const char *shortName, bool hostField)
    : m_kind(kind), m_shortName(QString::fromLatin1(shortName)), m_hostField(hostField)
{
}

const std::array<KindSuffix, 4> &KindSuffix::all()
{
    static const std::array<KindSuffix, 4> kinds = {{
        KindSuffix(dkInterbase, "ib", false),
        KindSuffix(dkOracle, "ora", false),
        KindSuffix(dkMSSQL, "ms", true),
        KindSuffix(dkMySQL, "my", true),
    }};
    return kinds;
}

std::optional<KindSuffix> KindSuffix::fromSuffix(const QString &suffix)
{
    if (suffix.isEmpty())
        return all().front();
    for (const KindSuffix &entry : all()) {
        // The comparison is against suffix(), which carries the dot, so "ib" without a dot matches
        // nothing.
        if (suffix.compare(entry.suffix(), Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

KindSuffix KindSuffix::fromSuffixOrInterbase(const QString &suffix)
{
    // An unknown text and the empty suffix both end at Interbase.
    return fromSuffix(suffix).value_or(all().front());
}

std::optional<KindSuffix> KindSuffix::fromShortName(const QString &name)
{
    for (const KindSuffix &entry : all()) {
        if (name.compare(entry.shortName(), Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

KindSuffix KindSuffix::of(DatabaseKind kind)
{
    const DatabaseKind resolved = ResolveDatabaseKind(kind);
    for (const KindSuffix &entry : all()) {
        if (entry.kind() == resolved)
            return entry;
    }
    return all().front();
}
