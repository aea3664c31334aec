#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Converts text between QString and the bytes of one Firebird character set.
// NONE is read and written as Windows-1252, the family's single-byte set;
// OCTETS is binary and has no text form of its own.
class FirebirdTextCodec
{
public:
    // The codec of a Firebird character set name (letter case ignored).
    explicit FirebirdTextCodec(const QString &charsetName = QStringLiteral("NONE"));

    const QString &charsetName() const { return m_name; }
    bool isBinary() const { return m_kind == Kind::Octets; }
    // False when neither we nor the platform know the character set.
    bool isSupported() const { return m_kind != Kind::Unsupported; }

    // Throws DbError (German) for an unsupported character set.
    QString decode(QByteArrayView bytes) const;
    // Throws DbError (German) when a character has no byte in the set;
    // a character is never replaced.
    QByteArray encode(QStringView text) const;

private:
    enum class Kind { Windows1252, Utf8, Latin1, Octets, Platform, Unsupported };

    [[noreturn]] void throwUnsupported() const;

    QString m_name;
    Kind m_kind = Kind::Windows1252;
    QByteArray m_platformName; // for Kind::Platform: the converter's name
};
