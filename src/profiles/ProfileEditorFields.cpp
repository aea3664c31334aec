/*
 * Returns the active tab's password; an activeType other than Oracle, Microsoft SQL or MySQL,
 * including empty, gives ibPass.
 */
#include "profiles/ProfileEditorFields.h"

#include "profiles/ProfileTypeName.h"

const QString &ProfileEditorFields::activePassword() const
{
    if (activeType == ProfileTypeName::Oracle)
        return oraPass;
    if (activeType == ProfileTypeName::MicrosoftSql)
        return msPass;
    if (activeType == ProfileTypeName::MySql)
        return myPass;
    return ibPass;
}
