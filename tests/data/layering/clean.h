#pragma once
// A core header with core includes only.
#include <QString>
#include "db/DbValue.h"
#include <vector>
