/*
 * Supplies the shared open dialog with its captions and the "LastORACLEDB_" history section for
 * the Oracle kind.
 */
#pragma once

#include "db/KindSuffix.h"
#include "profiles/gui/TfmOpenDBBase.h"

#include <QCoreApplication>

// The open dialog of the kind suffix ".ora".
class TfmOpenDB_ORA : public TfmOpenDBBase
{
public:
    TfmOpenDB_ORA(const QString &programIniPath, const QString &userName, QWidget *parent = nullptr)
        : TfmOpenDBBase(Kind(), programIniPath, userName, parent)
    {
    }

    static OpenDialogKind Kind()
    {
        // The suffix comes from KindSuffix, so it matches what the main window uses for this kind.
        return {QCoreApplication::translate("TfmOpenDB_ORA", "ORCALE Database öffnen"),
                QCoreApplication::translate("TfmOpenDB_ORA", "Oracle Datenbank"), QStringLiteral("LastORACLEDB_"), KindSuffix::of(dkOracle).suffix()};
    }
};
