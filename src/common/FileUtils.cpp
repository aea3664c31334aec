#include "common/FileUtils.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

namespace {

// The fixed key of ScrambleText and the character that joins its copies when
// a text is longer than the key. Files written by other builds (profile files,
// connection histories) can only be read back when both values are the same
// there. This is no encryption and protects nothing: it only keeps a stored
// password from being read over someone's shoulder.
constexpr char kScrambleKey[] = "QuvTrelkaBopHmzNidaswXefGyncRj";
constexpr char kScrambleSeparator = '~';
static_assert(sizeof(kScrambleKey) - 1 == 30, "the scrambling key has 30 letters");

// --- FindFiles -------------------------------------------------------------

// Wildcard match in the manner of the Windows file search: letter case does
// not matter, "*" stands for any run of characters, "?" for exactly one.
bool matchesWildcard(QStringView name, QStringView mask)
{
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

// A mask that ends in ".*" also admits names without that extension, as the
// Windows search does: "*.*" lists every entry, "readme.*" finds "README".
bool maskAdmits(const QString &name, const QString &mask)
{
    if (matchesWildcard(name, mask))
        return true;
    return mask.endsWith(QLatin1String(".*")) && matchesWildcard(name, QStringView(mask).chopped(2));
}

bool isFolderSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The locale the date texts are written in: the system's, or German when the
// system runs the neutral C locale, since every text of the program is German.
QLocale displayLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return system;
}

// The locale's long time format without the time-zone name that Qt adds to it
// ("HH:mm:ss t"); the established lists show the clock time only.
QString clockTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.trimmed();
}

QString lastWriteText(const QFileInfo &info, const QLocale &locale, const QString &timeFormat)
{
    const QDateTime written = info.lastModified();
    return locale.toString(written.date(), QLocale::ShortFormat) + u' '
        + locale.toString(written.time(), timeFormat);
}

bool fitsMode(bool isFolder, int mode)
{
    switch (mode) {
    case ffAll:
        return true;
    case ffFilesOnly:
        return !isFolder;
    case ffFoldersOnly:
        return isFolder;
    default:
        return false;
    }
}

} // namespace

void FindFiles(QStringList &list, const QString &pattern, int mode, bool clearFirst, QStringList *sizes,
               QStringList *dates)
{
    QString fullPattern = pattern;
    if (!fullPattern.isEmpty() && isFolderSeparator(fullPattern.back()))
        fullPattern += QLatin1String("*.*");

    if (clearFirst) {
        list.clear();
        if (sizes)
            sizes->clear();
        if (dates)
            dates->clear();
    }

    qsizetype cut = fullPattern.size() - 1;
    while (cut >= 0 && !isFolderSeparator(fullPattern[cut]))
        --cut;
    const QString mask = fullPattern.mid(cut + 1);
    QString folder = fullPattern.left(cut + 1);
    folder.replace(u'\\', u'/');
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    if (mask.isEmpty())
        return;

    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return;

    const QLocale locale = displayLocale();
    const QString timeFormat = clockTimeFormat(locale);

    // Every attribute is admitted: hidden (dot) entries and special files are
    // listed too. "." and ".." are never asked for, so nothing needs removing.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (!maskAdmits(name, mask))
            continue;
        const bool isFolder = info.isDir();
        if (!fitsMode(isFolder, mode))
            continue;
        list.append(isFolder ? name + u'\\' : name);
        if (sizes)
            sizes->append(QString::number(isFolder ? 0 : info.size()));
        if (dates)
            dates->append(lastWriteText(info, locale, timeFormat));
    }
}

// --- digits and scrambling ------------------------------------------------

QByteArray BytesToDecimalText(const QByteArray &bytes)
{
    QByteArray digits;
    digits.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        digits.append(static_cast<char>('0' + code / 100));
        digits.append(static_cast<char>('0' + code / 10 % 10));
        digits.append(static_cast<char>('0' + code % 10));
    }
    return digits;
}

// A group is accepted only as three ASCII digits, the form BytesToDecimalText
// writes; signs, blanks and other number notations are refused, so that a
// damaged field is reported instead of read as some other password.
QByteArray DecimalTextToBytes(QStringView digits)
{
    QByteArray bytes;
    const qsizetype groups = digits.size() / 3;
    bytes.reserve(groups);
    for (qsizetype g = 0; g < groups; ++g) {
        const QStringView group = digits.mid(g * 3, 3);
        int value = 0;
        for (QChar c : group) {
            if (c < u'0' || c > u'9') {
                throw QuendraError(
                    QCoreApplication::translate("FileUtils", "Ungültige Zahl „%1“ im verschlüsselten Passwort")
                        .arg(group.toString()));
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

QByteArray DecimalTextToBytes(const QByteArray &digits)
{
    return DecimalTextToBytes(QString::fromLatin1(digits));
}

QByteArray ScrambleText(const QByteArray &text)
{
    QByteArray key(kScrambleKey);
    while (key.size() < text.size())
        key = key + kScrambleSeparator + key;

    QByteArray result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = static_cast<char>(text[i] ^ key[i]);
    return result;
}
