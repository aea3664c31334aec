#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Shows a flat source model as a tree grouped by one or more of its columns:
// one group row per distinct value (ascending), nested by the next grouping
// column, with the source rows in the source's order under the innermost
// group and, when group footers are on, a footer row closing each group.
// Without grouping columns the source rows are shown flat. Data rows pass
// data, editing, submit and revert on to the source.
class GroupingProxyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class RowKind { Data, Group, GroupFooter };
    enum Role {
        RowKindRole = Qt::UserRole + 700, // int(RowKind)
        GroupLevelRole,                   // 0 for the outermost group
        GroupKeyRole,                     // the group's values from the outermost, as a QStringList
    };

    // Gives the text of a group footer cell: the column and the source rows of the group.
    using FooterProvider = std::function<QString(int column, const QList<int> &sourceRows)>;

    explicit GroupingProxyModel(QObject *parent = nullptr);
    ~GroupingProxyModel() override;

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    void setGroupColumns(const QList<int> &columns);

    // Groups built apart from the model, so that the reading of every row
    // may run on another thread (buildGroups), then shown at once.
    struct Groups;
    // Groups `rowCount` rows of the source by `columns` (with their
    // `captions`); a cell of row r is read from `readModel` at row
    // rowMap[r] (at r without a map). Touches no model state; empty when
    // `stopped` said so.
    static std::shared_ptr<Groups> buildGroups(const QAbstractItemModel &readModel, const std::vector<int> *rowMap,
                                               int rowCount, const QList<int> &columns, const QStringList &captions,
                                               const std::function<bool()> &stopped = {});
    // Shows groups built for the source's present rows; false (nothing
    // changed) when they do not fit them.
    bool setGroupColumns(const QList<int> &columns, const std::shared_ptr<Groups> &groups);
    const QList<int> &groupColumns() const { return m_groupColumns; }
    void setGroupFootersVisible(bool visible);
    bool groupFootersVisible() const { return m_footers; }
    void setFooterProvider(FooterProvider provider);

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;
    RowKind rowKind(const QModelIndex &index) const;
    // The source rows under a group row (all, also in nested groups).
    QList<int> sourceRowsOf(const QModelIndex &groupIndex) const;
    // The text a group row shows: "Caption : value".
    QString groupText(const QModelIndex &groupIndex) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool submit() override;
    void revert() override;

private:
    struct Node;

    void rebuild();
    struct Reader;
    static void buildLevel(const Reader &reader, Node *node, const std::vector<int> &rows, int level,
                           std::vector<std::pair<Node *, int>> &location);
    Node *nodeFor(const QModelIndex &index) const;
    const Node *parentNodeOf(const QModelIndex &index) const;
    void collectRows(const Node *node, QList<int> *rows) const;
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void connectSource();

    QPointer<QAbstractItemModel> m_source;
    QList<int> m_groupColumns;
    bool m_footers = false;
    FooterProvider m_footerProvider;
    std::unique_ptr<Node> m_root;
    // For each source row: the node whose rows hold it and its position there.
    std::vector<std::pair<Node *, int>> m_location;
    QList<QMetaObject::Connection> m_connections;
};
