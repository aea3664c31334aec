/*
 * Shows a modal open dialog limited to existing *.ini files and returns the first selected path.
 * It returns the empty text on cancel or when nothing is selected.
 */
#include "profiles/gui/IniFileDialog.h"

#include <QCoreApplication>
#include <QFileDialog>

QString chooseExistingIniFile(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenIniDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QCoreApplication::translate("IniFileDialog", "Inidatei (*.ini)"));
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
