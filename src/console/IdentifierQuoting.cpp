/*
 * Decides, per connection, how to write table and column names into statements, and quotes only
 * names that would not reach the server unchanged. forConnection picks a style from the driver
 * library name. quote first asks isPlain, which checks the first character, every later character,
 * letter case under double-quote style, and the reserved words. A name that fails any check is
 * wrapped in the style's delimiters, with each closing delimiter inside it doubled.
 */
#include "console/IdentifierQuoting.h"

#include "db/BackendNames.h"
#include "db/SqlConnection.h"

#include <QSet>

namespace {

// Words the servers reserve that plausibly name a column; such a name has to
// be quoted even when it looks like a plain identifier.
const QSet<QString> &reservedWords()
{
    // Built once on first use; isPlain upper-cases the name before the lookup, so "select",
    // "Select" and "SELECT" all count as reserved.
    static const QSet<QString> words = {
        QStringLiteral("ADD"), QStringLiteral("ALL"), QStringLiteral("ALTER"), QStringLiteral("AND"),
        QStringLiteral("ANY"), QStringLiteral("AS"), QStringLiteral("ASC"), QStringLiteral("BETWEEN"),
        QStringLiteral("BY"), QStringLiteral("CASE"), QStringLiteral("CAST"), QStringLiteral("CHAR"),
        QStringLiteral("CHARACTER"), QStringLiteral("CHECK"), QStringLiteral("COLUMN"), QStringLiteral("CONSTRAINT"),
        QStringLiteral("CREATE"), QStringLiteral("CROSS"), QStringLiteral("CURRENT"), QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_TIME"), QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("CURRENT_USER"),
        QStringLiteral("DATE"), QStringLiteral("DAY"), QStringLiteral("DECIMAL"), QStringLiteral("DEFAULT"),
        QStringLiteral("DELETE"), QStringLiteral("DESC"), QStringLiteral("DISTINCT"), QStringLiteral("DOUBLE"),
        QStringLiteral("DROP"), QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("EXISTS"),
        QStringLiteral("FALSE"), QStringLiteral("FETCH"), QStringLiteral("FLOAT"), QStringLiteral("FOR"),
        QStringLiteral("FOREIGN"), QStringLiteral("FROM"), QStringLiteral("FULL"), QStringLiteral("GRANT"),
        QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("HOUR"), QStringLiteral("IN"),
        QStringLiteral("INDEX"), QStringLiteral("INNER"), QStringLiteral("INSERT"), QStringLiteral("INT"),
        QStringLiteral("INTEGER"), QStringLiteral("INTO"), QStringLiteral("IS"), QStringLiteral("JOIN"),
        QStringLiteral("KEY"), QStringLiteral("LEFT"), QStringLiteral("LIKE"), QStringLiteral("LIMIT"),
        QStringLiteral("MINUTE"), QStringLiteral("MONTH"), QStringLiteral("NATURAL"), QStringLiteral("NOT"),
        QStringLiteral("NULL"), QStringLiteral("NUMERIC"), QStringLiteral("OF"), QStringLiteral("ON"),
        QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("OUTER"), QStringLiteral("POSITION"),
        QStringLiteral("PRIMARY"), QStringLiteral("REFERENCES"), QStringLiteral("RIGHT"), QStringLiteral("ROW"),
        QStringLiteral("ROWS"), QStringLiteral("SECOND"), QStringLiteral("SELECT"), QStringLiteral("SET"),
        QStringLiteral("SMALLINT"), QStringLiteral("SOME"), QStringLiteral("TABLE"), QStringLiteral("THEN"),
        QStringLiteral("TIME"), QStringLiteral("TIMESTAMP"), QStringLiteral("TO"), QStringLiteral("TRUE"),
        QStringLiteral("UNION"), QStringLiteral("UNIQUE"), QStringLiteral("UPDATE"), QStringLiteral("USER"),
        QStringLiteral("USING"), QStringLiteral("VALUE"), QStringLiteral("VALUES"), QStringLiteral("VARCHAR"),
        QStringLiteral("WHEN"), QStringLiteral("WHERE"), QStringLiteral("WITH"), QStringLiteral("YEAR"),
    };
    return words;
}

// Only ASCII letters count, so a name with an umlaut or another non-ASCII letter is never plain
// and always gets quoted.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Digits, underscore and dollar may follow the first character but cannot start a plain name,
// because isPlain tests the first character with isAsciiLetter alone.
bool isIdentifierChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// Library names that differ only in letter case select the same style.
bool sameLibrary(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IdentifierQuoting IdentifierQuoting::forConnection(const SqlConnection &connection)
{
    // Any other library name, an empty one included, falls through to double quotes.
    const QString &library = connection.settings().libraryName;
    if (sameLibrary(library, BackendNames::MariaDbLibrary))
        return IdentifierQuoting(Backticks);
    if (sameLibrary(library, BackendNames::OdbcMssqlLibrary))
        return IdentifierQuoting(Brackets);
    return IdentifierQuoting(DoubleQuotes);
}

bool IdentifierQuoting::isPlain(const QString &name) const
{
    // An empty name is never plain, so in double-quote style quote writes it as "".
    if (name.isEmpty() || !isAsciiLetter(name.front()))
        return false;
    for (const QChar c : name) {
        if (!isIdentifierChar(c))
            return false;
        // Unquoted names are folded to upper case there, so a lower-case
        // letter means the name was created quoted.
        if (m_style == DoubleQuotes && c >= u'a' && c <= u'z')
            return false;
    }
    // For example, under backticks "order" passes the character checks, but ORDER is reserved, so
    // quote writes `order`; under double quotes KUNDEN stays bare, while Kunden is quoted for its
    // lower-case letters.
    return !reservedWords().contains(name.toUpper());
}

QString IdentifierQuoting::quote(const QString &name) const
{
    if (isPlain(name))
        return name;
    switch (m_style) {
    case Backticks:
        // Doubling keeps an embedded delimiter part of the name: a`b becomes `a``b`.
        return u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
    case Brackets:
        // Only the closing bracket needs doubling: x]y becomes [x]]y], and an opening bracket
        // inside stays as it is.
        return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
    case DoubleQuotes:
        // Leaving the switch lets the double-quote form below serve this style and any value
        // outside the enum; "a"b becomes "a""b".
        break;
    }
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
