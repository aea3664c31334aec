#include "profiles/ProfileKey.h"

#include "common/FileUtils.h"
#include "common/Windows1252.h"
#include "db/KindSuffix.h"

namespace {

const QChar kScrambledMark = u'#';

} // namespace

ProfileKeyParts SplitProfileKey(const QString &key)
{
    // Each suffix is cut from what the previous one left, so a key ending in
    // two known suffixes loses both and the one later in this list wins.
    ProfileKeyParts parts{key, QString()};
    for (const KindSuffix &kind : KindSuffix::all()) {
        const QString suffix = kind.suffix();
        if (parts.name.endsWith(suffix, Qt::CaseInsensitive)) {
            parts.name.chop(suffix.size());
            parts.suffix = suffix;
        }
    }
    return parts;
}

QString DecodeProfilePassword(const QString &field)
{
    if (!field.startsWith(kScrambledMark))
        return field;
    // The bytes are the Windows-1252 form of the password; a last group of
    // one or two digits is ignored, so "#" and "#12" give the empty password.
    const QByteArray scrambled = DecimalTextToBytes(QStringView(field).mid(1));
    return Windows1252::decode(ScrambleText(scrambled));
}

QString EncodeProfilePassword(const QString &password)
{
    if (password.isEmpty())
        return QString();
    const QByteArray bytes = Windows1252::encodeOrThrow(password);
    return kScrambledMark + QString::fromLatin1(BytesToDecimalText(ScrambleText(bytes)));
}
