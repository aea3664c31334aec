/*
 * Supplies the shared open dialog with its captions and the "LastMSSQLDB_" history section for the
 * MSSQL kind.
 */
#pragma once

#include "db/KindSuffix.h"
#include "profiles/gui/TfmOpenDBBase.h"

#include <QCoreApplication>

// The open dialog of the kind suffix ".ms".
class TfmOpenDB_MSSQL : public TfmOpenDBBase
{
public:
    TfmOpenDB_MSSQL(const QString &programIniPath, const QString &userName, QWidget *parent = nullptr)
        : TfmOpenDBBase(Kind(), programIniPath, userName, parent)
    {
    }

    static OpenDialogKind Kind()
    {
        // The suffix comes from KindSuffix, so it matches what the main window uses.
        return {QCoreApplication::translate("TfmOpenDB_MSSQL", "MSSQL Database öffnen"),
                QCoreApplication::translate("TfmOpenDB_MSSQL", "Datenbank"), QStringLiteral("LastMSSQLDB_"), KindSuffix::of(dkMSSQL).suffix()};
    }
};
