/*
 * Supplies the drag data for one side list's rows: whatever rows are dragged, the data names only
 * the list they came from.
 */
#include "console/gui/PanelListModel.h"

PanelListModel::PanelListModel(ConsoleDragSource source, int columns, QObject *parent)
    : QStandardItemModel(0, columns, parent), m_source(source)
{
}

QStringList PanelListModel::mimeTypes() const
{
    return {ConsoleDrag::mimeType()};
}

QMimeData *PanelListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    return ConsoleDrag::mimeData(m_source);
}
