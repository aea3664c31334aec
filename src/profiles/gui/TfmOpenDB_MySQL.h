/*
 * Supplies the shared open dialog with its captions and the "LastMySQLDB_" history section for the
 * MySQL kind.
 */
#pragma once

#include "db/KindSuffix.h"
#include "profiles/gui/TfmOpenDBBase.h"

#include <QCoreApplication>

// The open dialog of the kind suffix ".my".
class TfmOpenDB_MySQL : public TfmOpenDBBase
{
public:
    TfmOpenDB_MySQL(const QString &programIniPath, const QString &userName, QWidget *parent = nullptr)
        : TfmOpenDBBase(Kind(), programIniPath, userName, parent)
    {
    }

    static OpenDialogKind Kind()
    {
        // The suffix comes from KindSuffix, so it matches what the main window uses.
        return {QCoreApplication::translate("TfmOpenDB_MySQL", "MySQL Database öffnen"),
                QCoreApplication::translate("TfmOpenDB_MySQL", "Datenbank"), QStringLiteral("LastMySQLDB_"), KindSuffix::of(dkMySQL).suffix()};
    }
};
