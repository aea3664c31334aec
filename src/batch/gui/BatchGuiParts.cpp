/*
 * Chooses the Qt application object for the batch tool and writes the structure report as a PDF. A
 * QGuiApplication is created only when the command is structure with a --pdf option; every other
 * run gets a plain QCoreApplication.
 */
#include "batch/BatchGuiParts.h"

#include "exchange/TransferFile.h"
#include "tables/gui/StructureReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <cstring>

namespace {

bool wantsPdf(int argc, char **argv)
{
    // Only argv[1] is taken as the command name, so options placed before it are not seen;
    // "--pdf=FILE" counts as well as "--pdf".
    if (argc < 2 || std::strcmp(argv[1], "structure") != 0)
        return false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0)
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<QCoreApplication> CreateBatchApplication(int &argc, char **argv)
{
    if (!wantsPdf(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // No window is shown: the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

QString WriteStructureReportFile(const QString &path, const QList<StructureRow> &rows)
{
    const QString failed = QCoreApplication::translate("StructureCommand", "Die PDF-Datei „%1“ konnte nicht geschrieben "
                                                                           "werden.")
                               .arg(QDir::toNativeSeparators(path));
    // Written beside its place and renamed in, so a failure leaves no half file.
    TransferFile file(path);
    if (!file.open())
        return failed;
    {
        // The inner braces end the writer and the report before commit, so nothing writes to the
        // device after the file is moved into place.
        QPdfWriter writer(&file.device());
        StructureReport::setUpPage(writer);
        StructureReport report(rows);
        if (!report.paint(writer)) {
            file.discard();
            return failed;
        }
    }
    return file.commit() ? QString() : failed;
}
