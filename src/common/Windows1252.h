#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The family's single-byte character set. Decoding is total and lossless:
// the five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control characters of the same code, so every byte
// sequence decodes and encodes back to itself.
namespace Windows1252 {

QString decode(QByteArrayView bytes);

// True when every character of `text` has a Windows-1252 byte.
bool canEncode(QStringView text);

// Encodes `text`. On a character that has no Windows-1252 byte it returns
// false, leaves `out` unspecified and sets `badIndex` (when given) to the
// index of that character in `text`. Never substitutes a character.
bool encode(QStringView text, QByteArray &out, qsizetype *badIndex = nullptr);

// Encodes or throws QuendraError with a German message naming the character.
QByteArray encodeOrThrow(QStringView text);

// Decodes UTF-8 when `bytes` is valid UTF-8, otherwise Windows-1252. Used for
// files the user hands us (scripts, ini files) whose encoding is not fixed.
QString decodeUtf8OrWindows1252(QByteArrayView bytes, bool *wasUtf8 = nullptr);

} // namespace Windows1252
