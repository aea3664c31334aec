#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The text forms in which ODBC drivers hand over decimals and times, turned
// into the driver layer's exact forms.
class OdbcValueText
{
public:
    // The plain decimal text of a driver's number ("-1234.56", ".5", "-,5",
    // "1.5E+3", " 007 ") with "." as separator, no superfluous leading
    // zeros, at least `scale` decimals and every digit the driver gave:
    // "-1234.5600" for scale 4. Empty when the text is not a number.
    static std::optional<QString> decimal(QByteArrayView text, int scale);

    struct TimeParts {
        bool negative = false;
        unsigned long hours = 0;
        unsigned int minutes = 0;
        unsigned int seconds = 0;
        unsigned int milliseconds = 0; // further digits are dropped
    };
    // A time text "[-]h:mm:ss[.fffffff]"; empty when it is none.
    static std::optional<TimeParts> time(QByteArrayView text);
};
