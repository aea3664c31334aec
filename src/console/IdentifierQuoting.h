#pragma once

#include <QString>

class SqlConnection;

// Writes table and column names into generated statements the way the
// connection's server reads them: a name that is a plain identifier of the
// server goes in as it is, any other name (mixed or wrong letter case where
// the server folds names, blanks, umlauts, reserved words) is quoted.
class IdentifierQuoting
{
public:
    enum Style {
        DoubleQuotes,   // Firebird, Oracle: "Name"; unquoted names are folded to upper case
        Backticks,      // MariaDB/MySQL: `Name`; names are matched without regard to case
        Brackets,       // SQL Server: [Name]; names are matched without regard to case
    };

    explicit IdentifierQuoting(Style style = DoubleQuotes) : m_style(style) {}
    // The style of the connection's backend (its driver library name).
    static IdentifierQuoting forConnection(const SqlConnection &connection);

    Style style() const { return m_style; }
    // Whether `name` reaches the server unchanged without quotes.
    bool isPlain(const QString &name) const;
    // `name` as it has to stand in a statement.
    QString quote(const QString &name) const;

private:
    Style m_style;
};
