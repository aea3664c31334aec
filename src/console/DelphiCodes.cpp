#include "console/DelphiCodes.h"

QString RemoveDelphiCodes(const QString &text, const QString &lineBreak)
{
    // The presence test minds the letter case; the replacements do not.
    if (!text.contains(QLatin1String("#$D#$A"), Qt::CaseSensitive))
        return text;
    QString result = text;
    // Longest form first, so that the quotes around a code go with it.
    for (const QLatin1String code : {QLatin1String("'#$D#$A'"), QLatin1String("'#$D#$A"),
                                     QLatin1String("#$D#$A'"), QLatin1String("#$D#$A")})
        result.replace(code, lineBreak, Qt::CaseInsensitive);

    const qsizetype marker = result.indexOf(QLatin1String("sql.text:"), 0, Qt::CaseInsensitive);
    if (marker >= 0) {
        // The marker's nine characters and the "=" and quote of ":='" go too.
        constexpr qsizetype dropped = 9 + 2;
        result = result.mid(qMin(marker + dropped, result.size()));
    }
    return result;
}
