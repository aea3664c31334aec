/*
 * Maps a Firebird character set name to one conversion kind once, in the constructor, and then
 * decode and encode switch on that kind. Sets whose bytes map directly use fixed converters. Any
 * other name is translated to the name the platform converter knows, and it counts as supported
 * only if that converter exists. Both directions end in throwUnsupported for an unsupported set.
 * Encode throws rather than substituting a character the set lacks.
 */
#include "db/firebird/FirebirdTextCodec.h"

#include "common/Windows1252.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Firebird names that the platform's converter knows under another name.
QByteArray platformNameFor(const QString &name)
{
    // The patterns are anchored, so only a whole name matches, e.g. WIN1250 becomes windows-1250,
    // ISO8859_2 becomes ISO-8859-2 and DOS866 becomes IBM866; static keeps them compiled once.
    static const QRegularExpression windows(QStringLiteral("^WIN(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^ISO8859_(\\d+)$"));
    static const QRegularExpression dos(QStringLiteral("^DOS(\\d{3})$"));
    if (const auto m = windows.match(name); m.hasMatch())
        return "windows-" + m.captured(1).toLatin1();
    if (const auto m = iso.match(name); m.hasMatch())
        return "ISO-8859-" + m.captured(1).toLatin1();
    if (const auto m = dos.match(name); m.hasMatch())
        return "IBM" + m.captured(1).toLatin1();
    if (name == QLatin1String("KOI8R"))
        return "KOI8-R";
    if (name == QLatin1String("KOI8U"))
        return "KOI8-U";
    if (name == QLatin1String("SJIS_0208"))
        return "Shift_JIS";
    if (name == QLatin1String("EUCJ_0208"))
        return "EUC-JP";
    if (name == QLatin1String("BIG_5"))
        return "Big5";
    if (name == QLatin1String("GB_2312"))
        return "GB2312";
    if (name == QLatin1String("KSC_5601"))
        return "EUC-KR";
    if (name == QLatin1String("TIS620"))
        return "TIS-620";
    // Any other name goes on unchanged; if the platform does not know it either, the constructor
    // marks the codec unsupported.
    return name.toLatin1();
}

} // namespace

FirebirdTextCodec::FirebirdTextCodec(const QString &charsetName)
    : m_name(charsetName.trimmed().toUpper())
{
    // A blank name is treated as NONE, so every codec has a name to show in error messages.
    if (m_name.isEmpty())
        m_name = QStringLiteral("NONE");

    // ASCII can share the Windows-1252 path because every ASCII byte means the same in
    // Windows-1252.
    if (m_name == QLatin1String("NONE") || m_name == QLatin1String("ASCII") || m_name == QLatin1String("WIN1252")) {
        m_kind = Kind::Windows1252;
    } else if (m_name == QLatin1String("UTF8") || m_name == QLatin1String("UNICODE_FSS")) {
        m_kind = Kind::Utf8;
    } else if (m_name == QLatin1String("ISO8859_1")) {
        m_kind = Kind::Latin1;
    } else if (m_name == QLatin1String("OCTETS") || m_name == QLatin1String("BINARY")) {
        m_kind = Kind::Octets;
    } else {
        m_platformName = platformNameFor(m_name);
        // This decoder is built only to ask whether the platform knows the name; decode and encode
        // each build their own converter per call.
        m_kind = QStringDecoder(m_platformName.constData()).isValid() ? Kind::Platform : Kind::Unsupported;
    }
}

void FirebirdTextCodec::throwUnsupported() const
{
    throw DbError(QCoreApplication::translate("FirebirdTextCodec",
                                              "Der Zeichensatz „%1“ wird nicht unterstützt.")
                      .arg(m_name));
}

QString FirebirdTextCodec::decode(QByteArrayView bytes) const
{
    switch (m_kind) {
    case Kind::Windows1252:
    case Kind::Octets: // shown as text only where a caller insists; byte for byte
        return Windows1252::decode(bytes);
    case Kind::Utf8:
        return QString::fromUtf8(bytes);
    case Kind::Latin1:
        return QString::fromLatin1(bytes);
    // A fresh decoder per call means a multi-byte sequence left unfinished by an earlier call is
    // never carried into this one.
    case Kind::Platform: {
        QStringDecoder decoder(m_platformName.constData());
        return decoder.decode(bytes);
    }
    case Kind::Unsupported:
        break;
    }
    // Reached only for Kind::Unsupported; throwUnsupported is noreturn, so no return statement is
    // needed after it.
    throwUnsupported();
}

QByteArray FirebirdTextCodec::encode(QStringView text) const
{
    switch (m_kind) {
    case Kind::Windows1252:
    case Kind::Octets:
        // Only the message of the Windows-1252 error survives the rethrow as DbError.
        try {
            return Windows1252::encodeOrThrow(text);
        } catch (const QuendraError &error) {
            // Callers of the driver layer expect its own error type.
            throw DbError(error.message());
        }
    case Kind::Utf8:
        return text.toUtf8();
    case Kind::Latin1:
        // Latin-1 covers U+0000 to U+00FF, so any code unit above 0xFF has no byte, e.g. U+20AC
        // throws naming that character. The check comes first because toLatin1 alone would not
        // fail.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() > 0xFF) {
                throw DbError(QCoreApplication::translate("FirebirdTextCodec",
                                                          "Das Zeichen „%1“ gibt es im Zeichensatz „%2“ nicht.")
                                  .arg(text.mid(i, 1).toString(), m_name));
            }
        }
        return text.toLatin1();
    case Kind::Platform: {
        QStringEncoder encoder(m_platformName.constData());
        QByteArray bytes = encoder.encode(text);
        // hasError is checked only after the whole text is encoded, so this message names the set
        // but not the offending character.
        if (encoder.hasError()) {
            throw DbError(QCoreApplication::translate("FirebirdTextCodec",
                                                      "Der Text enthält Zeichen, die es im Zeichensatz „%1“ nicht gibt.")
                              .arg(m_name));
        }
        return bytes;
    }
    case Kind::Unsupported:
        break;
    }
    throwUnsupported();
}
