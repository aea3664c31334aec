#include "common/TextUtils.h"

#include <QChar>
#include <QLocale>

namespace {

// Blanks, tabs, line breaks and every other control character below the blank.
bool isControlOrBlank(QChar c)
{
    return c.unicode() <= 32;
}

// The first character of `text` as a view: one code unit, or a surrogate pair
// for a character outside the Basic Multilingual Plane.
qsizetype firstCharacterLength(QStringView text)
{
    if (text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return 2;
    return 1;
}

} // namespace

QStringView TrimControlCharsView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isControlOrBlank(text.at(begin)))
        ++begin;
    while (end > begin && isControlOrBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

QString TrimControlChars(QStringView text)
{
    return TrimControlCharsView(text).toString();
}

QString CapitalizeName(const QString &text)
{
    if (text.isEmpty())
        return QString();

    // The user's locale decides the case mapping (a Turkish "I" lowers to a
    // dotless "ı"); the program sets German as default when the system has none.
    const QLocale locale;
    const qsizetype headLength = firstCharacterLength(text);
    const QStringView head = QStringView(text).first(headLength);
    const QStringView tail = QStringView(text).sliced(headLength);

    // A caption keeps one character in front: a full mapping that would widen
    // it ("ß" -> "SS") falls back to the one-to-one mapping of the character.
    QString upperHead = locale.toUpper(head.toString());
    if (upperHead.size() != headLength) {
        const char32_t upper = QChar::toUpper(head.toUcs4().constFirst());
        upperHead = QString::fromUcs4(&upper, 1);
    }
    return upperHead + locale.toLower(tail.toString());
}

bool MatchesAsciiNoCase(QStringView text, qsizetype pos, QStringView lowerWord)
{
    if (pos < 0 || pos + lowerWord.size() > text.size())
        return false;
    for (qsizetype i = 0; i < lowerWord.size(); ++i) {
        char16_t c = text.at(pos + i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != lowerWord.at(i).unicode())
            return false;
    }
    return true;
}
