#include "ui/ComponentTexts.h"

#include "common/InstallLayout.h"
#include "ui/ComponentTextTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <cstdlib>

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

// The locale a category would have after setlocale(LC_ALL, ""): LC_ALL, the
// category's own variable, LANG, else C.
QByteArray effectiveLocale(const char *category)
{
    for (const char *name : {"LC_ALL", category, "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return QByteArrayLiteral("C");
}

bool isCLocale(const QByteArray &name)
{
    return name == "C" || name == "POSIX" || name.startsWith("C.") || name.startsWith("POSIX.");
}

} // namespace

void PreferGermanSystemLocale()
{
    static const char *const categories[] = {"LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES",
                                             "LC_MEASUREMENT", "LC_COLLATE"};
    QList<const char *> toGerman;
    for (const char *category : categories) {
        if (isCLocale(effectiveLocale(category)))
            toGerman.append(category);
    }
    if (toGerman.isEmpty())
        return;
    // LC_ALL would override the categories; what it said for the others
    // goes to each of them by name.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qunsetenv("LC_ALL");
        if (qEnvironmentVariableIsEmpty("LANG"))
            qputenv("LANG", all);
        for (const char *category : categories) {
            if (!toGerman.contains(category))
                qputenv(category, all);
        }
        qputenv("LC_CTYPE", all);
    }
    for (const char *category : std::as_const(toGerman))
        qputenv(category, "de_DE.UTF-8");
}

void KeepCNumbersInTheCLibrary()
{
    std::setlocale(LC_NUMERIC, "C");
}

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
