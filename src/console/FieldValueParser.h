#pragma once

#include "db/Driver.h"

#include <QLocale>
#include <QVariant>
#include <optional>

// Turns what the user typed into a grid cell into the value form of its
// field (see DbValue.h), so that the write-back binds exact, typed values.
// Texts are read in the forms the grid shows them (DbValue::toText): numbers
// in the locale's form first (German "1234,5" and "1.234,5"), the C form
// ("1234.5") only when the locale does not read the text; dates and times in
// the locale's short forms with a four-digit year (ISO forms are accepted too).
class FieldValueParser
{
public:
    explicit FieldValueParser(QLocale locale) : m_locale(std::move(locale)) {}

    // The value for the field, or nothing when the input does not fit it
    // (not a number, out of range, too many digits or characters, no date).
    // An invalid QVariant is NULL; an empty text is NULL for every field
    // that does not hold text.
    std::optional<QVariant> parse(const QVariant &input, const TFieldDesc &field) const;

    // Why parse() refused a text for the field, as the grid tells the user:
    // "Ungültiges Datum", "Ungültige Zahl", a text that is too long.
    static QString refusalText(const TFieldDesc &field);

    static bool holdsText(TFieldType type);
    static bool holdsBytes(TFieldType type);
    static bool holdsDecimal(TFieldType type);

private:
    std::optional<QVariant> parseText(const QString &text, const TFieldDesc &field) const;
    std::optional<QVariant> parseInteger(const QString &text, TFieldType type) const;
    // A number typed in the locale's form, as its C text; nothing when the
    // locale does not read it.
    std::optional<QString> cForm(const QString &text) const;
    std::optional<QVariant> parseFloat(const QString &text) const;
    std::optional<QVariant> parseDecimal(const QString &text, const TFieldDesc &field) const;
    std::optional<QVariant> parseBoolean(const QString &text) const;
    std::optional<QDate> parseDate(const QString &text) const;
    std::optional<QTime> parseTime(const QString &text) const;
    std::optional<QVariant> parseDateTime(const QString &text) const;

    QLocale m_locale;
};
