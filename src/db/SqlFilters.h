#pragma once

#include <QString>

// The equality condition on a text column used by the catalogue queries:
// fieldName = 'value' with single quotes doubled. On Oracle (current kind) an
// empty value also matches NULL, since Oracle stores an empty text as NULL.
QString EqualsFilter(const QString &fieldName, const QString &value);
