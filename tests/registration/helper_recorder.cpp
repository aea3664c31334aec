// Records one line in a registration file:
//   registration_recorder <registration file> <executable name> <folder>
// Exit code 0 when the line is in place, 2 with the German message on
// standard error when not.
#include "common/Error.h"
#include "registration/InstallationRegistry.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fputs("Aufruf: registration_recorder <Datei> <Programmname> <Ordner>\n", stderr);
        return 1;
    }
    try {
        InstallationRegistry(args.at(1)).record(args.at(2), args.at(3));
    } catch (const QuendraError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    return 0;
}
