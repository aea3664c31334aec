/*
 * Supplies the shared open dialog with its captions and the "LastIBDB_" history section for the
 * InterBase kind.
 */
#pragma once

#include "db/KindSuffix.h"
#include "profiles/gui/TfmOpenDBBase.h"

#include <QCoreApplication>

// The open dialog of the kind suffix ".ib".
class TfmOpenDB_IB : public TfmOpenDBBase
{
public:
    TfmOpenDB_IB(const QString &programIniPath, const QString &userName, QWidget *parent = nullptr)
        : TfmOpenDBBase(Kind(), programIniPath, userName, parent)
    {
    }

    static OpenDialogKind Kind()
    {
        // The suffix comes from KindSuffix, so it matches what the main window uses.
        return {QCoreApplication::translate("TfmOpenDB_IB", "IB Database öffnen"),
                QCoreApplication::translate("TfmOpenDB_IB", "Pfad der Datenbank"), QStringLiteral("LastIBDB_"), KindSuffix::of(dkInterbase).suffix()};
    }
};
