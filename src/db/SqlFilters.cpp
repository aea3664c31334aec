#include "db/SqlFilters.h"

#include "db/DatabaseKind.h"

QString EqualsFilter(const QString &fieldName, const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\'', QLatin1String("''"));
    // Oracle stores an empty text as NULL, so an empty value must match NULL too.
    if (CurrentDatabaseKind() == dkOracle && quoted.isEmpty())
        return u'(' + fieldName + QLatin1String(" = '' or ") + fieldName + QLatin1String(" is null)");
    return fieldName + QLatin1String(" = '") + quoted + u'\'';
}
