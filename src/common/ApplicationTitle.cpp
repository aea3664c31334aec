/*
 * Keeps the program title in a function-local static, created on first use and empty until
 * SetApplicationTitle stores one.
 */
#include "common/ApplicationTitle.h"

namespace {

QString &storedTitle()
{
    static QString title;
    return title;
}

} // namespace

void SetApplicationTitle(const QString &title)
{
    storedTitle() = title;
}

QString ApplicationTitle()
{
    return storedTitle();
}
