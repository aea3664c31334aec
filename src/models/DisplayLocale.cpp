#include "models/DisplayLocale.h"

QLocale DisplayLocale()
{
    // The default locale is the system's unless the program set another one.
    QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return locale;
}
