#include "ui/ComponentTexts.h"

#include "common/InstallLayout.h"
#include "ui/ComponentTextTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt's German translation: from Qt's own translation folder (Debian's
// qt6-translations-l10n), or from the "translations" folder the install
// brings (in the installed data folder, or beside the program).
QTranslator *loadQtGerman(QObject *owner)
{
    auto *translator = new QTranslator(owner);
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(InstallLayout::built().dataFolderFor(QCoreApplication::applicationDirPath()))
            .filePath(QStringLiteral("translations")),
    };
    for (const QString &folder : folders) {
        if (translator->load(QStringLiteral("qtbase_de"), folder))
            return translator;
    }
    delete translator;
    return nullptr;
}

} // namespace

void ApplyComponentTexts()
{
    static bool applied = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (applied || !app)
        return;
    applied = true;

    // The translator installed last is asked first: the program's own texts
    // go in after Qt's, so that they win.
    if (QTranslator *qtGerman = loadQtGerman(app))
        QCoreApplication::installTranslator(qtGerman);
    QCoreApplication::installTranslator(new ComponentTextTranslator(app));
}
