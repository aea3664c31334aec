#pragma once

#include <QString>

// The program's version ("0.1.0"), the project version of the build.
QString ProgramVersion();
