#pragma once

#include "model/treeitem.h"

#include <QAbstractItemModel>
#include <QJsonObject>

#include <memory>

namespace mardusk::velorin::service {
class meeting_minutes_service;
}

namespace mardusk::velorin::model {

// The minutes outline, a replica of the server's: column 0 is the topic text, column 1 is
// always empty (the view's "more" button). Every local edit sends exactly one command: the
// primary operation; neighbours moved along with it (sub-topics promoted, following siblings
// adopted) move without commands, and every receiver replays the same restructuring.
class treemodel : public QAbstractItemModel {
    Q_OBJECT
public:
    treemodel(std::shared_ptr<service::meeting_minutes_service> service, QObject* parent);
    ~treemodel() override;

    // Replaces the whole tree with the server's root node.
    void load(const QJsonObject& root);
    // Moves consecutive children to another parent; with send, one move command per node the
    // server knows.
    bool move_nodes(const QModelIndex& sourceParent, int sourceRow, int count,
                    const QModelIndex& destinationParent, int destinationRow, bool send);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool insertRows(int position, int rows, const QModelIndex& parent = {}) override;
    bool removeRows(int position, int count, const QModelIndex& parent = {}) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void sync_error();

private slots:
    void on_node_created_remotely(const QString& id, const QString& content,
                                  const QString& parentid, int row);
    void on_node_updated_remotely(const QString& id, const QString& content);
    void on_node_deleted_remotely(const QString& id);
    void on_node_moved_remotely(const QString& id, const QString& dstparentid, int dstrow);
    void on_node_create_command_failed(const QString& id);
    void on_node_update_command_failed(const QString& id);
    void on_node_delete_command_failed(const QString& id);
    void on_node_move_command_failed(const QString& id);

private:
    treeitem* item(const QModelIndex& index) const;
    QModelIndex index_of(treeitem* node) const;
    // Pre-order search below the root; the root itself is never found.
    treeitem* find(const QString& id) const;
    // Sends the node's create or rename when its name changed since the last commit.
    void commit(treeitem* node);

    std::shared_ptr<service::meeting_minutes_service> m_service;
    std::unique_ptr<treeitem> m_root;
};

}  // namespace mardusk::velorin::model
