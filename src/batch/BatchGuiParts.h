#pragma once

#include "tables/TableStructure.h"

#include <QList>
#include <QString>
#include <memory>

class QCoreApplication;

// The two pieces of quendra-batch that need Qt's GUI module; they live in
// src/batch/gui/ (built into quendra-batch with the GUI library), so that
// the commands themselves stay free of window headers.

// The application object: a QGuiApplication on the offscreen platform for
// `structure --pdf` (the report needs fonts), else a QCoreApplication.
std::unique_ptr<QCoreApplication> CreateBatchApplication(int &argc, char **argv);

// Writes the structure report of `rows` as a PDF file at `path`; a German
// problem text, or an empty text when the file was written.
QString WriteStructureReportFile(const QString &path, const QList<StructureRow> &rows);
