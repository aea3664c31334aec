#pragma once
// A core header that includes a header of a GUI folder.
#include "ui/ShowMsg.h"
