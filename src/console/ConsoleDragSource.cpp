/*
 * Turns a console drag source into a short name under a private MIME type and reads it back;
 * kNames maps each source to its name in both directions.
 */
#include "console/ConsoleDragSource.h"

#include <QMimeData>

namespace {

struct SourceName {
    ConsoleDragSource source;
    const char *name;
};

constexpr SourceName kNames[] = {
    {ConsoleDragSource::History, "history"},
    {ConsoleDragSource::Tables, "tables"},
    {ConsoleDragSource::Fields, "fields"},
    {ConsoleDragSource::ResultGrid, "result"},
};

} // namespace

QString ConsoleDrag::mimeType()
{
    return QStringLiteral("application/x-quendra-console-source");
}

QMimeData *ConsoleDrag::mimeData(ConsoleDragSource source)
{
    auto *data = new QMimeData;
    // None has no entry in kNames, so its data carries no format and reads back as None.
    for (const SourceName &entry : kNames) {
        if (entry.source == source)
            data->setData(mimeType(), QByteArray(entry.name));
    }
    return data;
}

ConsoleDragSource ConsoleDrag::sourceOf(const QMimeData *data)
{
    // Foreign drags and unknown names both come back as None, so the editor refuses them.
    if (!data || !data->hasFormat(mimeType()))
        return ConsoleDragSource::None;
    const QByteArray name = data->data(mimeType());
    for (const SourceName &entry : kNames) {
        if (name == entry.name)
            return entry.source;
    }
    return ConsoleDragSource::None;
}
