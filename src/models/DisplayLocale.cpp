#include "models/DisplayLocale.h"

QLocale DisplayLocale()
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return locale;
}
