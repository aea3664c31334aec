#pragma once

#include <QString>

// `text` with every occurrence of `before` replaced by `after`, matching
// letters without regard to case (Unicode case folding, so "Ä" matches "ä").
// A replacement is never searched again. An empty `before` changes nothing.
QString ReplaceIgnoringCase(const QString &text, const QString &before, const QString &after);
