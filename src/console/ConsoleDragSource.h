#pragma once

#include <QString>

class QMimeData;

// Where a drag onto the console's editor comes from. The side lists and the
// result grid put their source into the drag's data under their own MIME
// type; the editor accepts only drags that carry it, and builds the text
// from the source's focused and selected rows when it is dropped.
enum class ConsoleDragSource { None, History, Tables, Fields, ResultGrid };

namespace ConsoleDrag {

// The MIME type of a drag from one of the console's lists.
QString mimeType();
// New drag data naming `source`; the caller owns it.
QMimeData *mimeData(ConsoleDragSource source);
ConsoleDragSource sourceOf(const QMimeData *data);

} // namespace ConsoleDrag
