#pragma once

#include <QAbstractTableModel>
#include <vector>

// One profile of the editor's list.
struct ProfileRow {
    int id = 0;          // row number, unique within the list
    QString name;        // the profile key without its kind suffix
    QString type;        // "Interbase", "Oracle" or "Microsoft SQL"
    QString data;        // the connection text as it stands in the file
    // Read from the file under a key that an earlier one already names in
    // another letter case (the ini functions see only the first); written
    // back unchanged as long as the row is not changed.
    bool duplicateKey = false;
};

// The profile editor's list: the columns ID, Name, Type and Data, rows in
// the order they entered the list (the order "Speichern" writes them in).
// Read-only for views; the editor's controller changes it. The shown
// connection text has its password field masked (the edit role holds it as stored).
class ProfileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The shown columns come first: a grid spans its group rows over the
    // first column, and a hidden first column would leave them blank.
    enum Column { ColName = 0, ColData, ColId, ColType, ColumnCount };

    // " (doppelter Schlüssel)", after the name of a duplicateKey row.
    static QString duplicateKeyMark();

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
