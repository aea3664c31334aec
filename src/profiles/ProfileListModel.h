#pragma once

#include <QAbstractTableModel>
#include <vector>

// One profile of the editor's list.
struct ProfileRow {
    int id = 0;          // row number, unique within the list
    QString name;        // the profile key without its kind suffix
    QString type;        // "Interbase", "Oracle" or "Microsoft SQL"
    QString data;        // the connection text as it stands in the file
};

// The profile editor's list: the columns ID, Name, Type and Data, rows in
// the order they entered the list (the order "Speichern" writes them in).
// Read-only for views; the editor's controller changes it. The shown
// connection text has its password field masked (the edit role holds it as stored).
class ProfileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColId = 0, ColName, ColType, ColData, ColumnCount };

    explicit ProfileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<ProfileRow> &rows() const { return m_rows; }
    const ProfileRow &row(int index) const { return m_rows.at(std::size_t(index)); }
    int size() const { return int(m_rows.size()); }

    void clear();
    void append(const ProfileRow &row);
    void replace(int index, const ProfileRow &row);
    void remove(int index);

private:
    std::vector<ProfileRow> m_rows;
};
