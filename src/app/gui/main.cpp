#include "app/TdmDaten.h"
#include "app/gui/SignalShutdown.h"
#include "app/gui/TfmPassword.h"
#include "app/gui/TfmMain.h"
#include "common/ApplicationTitle.h"
#include "common/Error.h"
#include "profiles/DatabaseOpener.h"
#include "registration/RecordInstallation.h"
#include "ui/ComponentTexts.h"
#include "ui/ShowMsg.h"

#include <QApplication>

namespace {

// Every end of the program records where it is installed, also an end at
// the start-up gate.
int finish(int exitCode)
{
    try {
        RecordInstallation();
    } catch (const QuendraError &error) {
        ShowMsg(error.message(), MsgKind::Error);
    }
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt reads the locale from the environment when the application starts.
    PreferGermanSystemLocale();
    QApplication app(argc, argv);
    KeepCNumbersInTheCLibrary();
    QApplication::setApplicationName(QStringLiteral("Quendra"));
    TdmDaten dmDaten;
    // SIGTERM and SIGINT end the program as "&Ende" does, also at the
    // start-up gate or while a message box is open.
    SignalShutdown shutdown;

    // German texts for Qt's own dialogs before the first window appears.
    ApplyComponentTexts();
    if (!RunPasswordGate())
        return finish(0);

    // Not the application display name: it would end every window title
    // with " — Velmar Quendra".
    SetApplicationTitle(DatabaseOpener::ProgramTitle());
    int exitCode = 0;
    {
        TfmMain fmMain(dmDaten);
        fmMain.show();
        exitCode = QApplication::exec();
    }
    return finish(exitCode);
}
