#pragma once

#include <QLocale>

// The locale numbers and dates are shown in: the user's locale, or German
// when the process runs under the C/POSIX locale, since every text of the
// program is German.
QLocale DisplayLocale();
