#pragma once

#include "console/ConsoleDragSource.h"

#include <QStandardItemModel>

// The rows of one of the console's side lists. A drag of its rows carries
// only which list it came from; the editor reads the rows when they drop.
class PanelListModel : public QStandardItemModel
{
    Q_OBJECT

public:
    PanelListModel(ConsoleDragSource source, int columns, QObject *parent = nullptr);

    ConsoleDragSource source() const { return m_source; }

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    ConsoleDragSource m_source;
};
