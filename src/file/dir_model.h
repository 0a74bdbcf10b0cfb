#pragma once

#include "file/node_model.h"

#include <nlohmann/json_fwd.hpp>

#include <QAbstractListModel>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace mardusk::velorin::file::model {

// One cloud-disk directory: a "back" row unless it is the root, then its directories, then its
// files. Everything is in roles from Qt::UserRole upward; the display role is empty (the
// delegate draws the rows).
class dir_model : public QAbstractListModel {
    Q_OBJECT
public:
    enum role : int {
        type_role = Qt::UserRole,
        name_role = Qt::UserRole + 1,
        resource_role = Qt::UserRole + 2,
        is_dir_role = Qt::UserRole + 3,
        target_role = Qt::UserRole + 4,
    };

    // What a file's drag carries, each value as UTF-8 text.
    static constexpr const char* kMimeResourceId = "resourceId";
    static constexpr const char* kMimeCheckSum = "checkSum";
    static constexpr const char* kMimeName = "name";
    static constexpr const char* kMimeWidth = "width";
    static constexpr const char* kMimeHeight = "height";

    // What the canvas reads from a dropped file.
    struct dropped_file {
        QString resourceId;
        QString checkSum;
        QString name;
        int width = 0;
        int height = 0;
    };
    // None unless the data is a file's drag.
    static std::optional<dropped_file> read_drag(const QMimeData* mime);

    // Fills the model from the server's catalog; false (the model left empty) when the catalog
    // is not as the server describes it.
    bool load(const nlohmann::json& catalog);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    int catalog_id() const { return m_catalogId; }
    int super_id() const { return m_superId; }
    const QByteArray& name() const { return m_name; }
    const std::vector<std::shared_ptr<node_model>>& dirs() const { return m_dirs; }
    const std::vector<std::shared_ptr<node_model>>& files() const { return m_files; }

private:
    bool has_back_row() const { return m_catalogId != 0; }
    // The entry of a row that is no back row; null past the end.
    const node_model* entry(int row) const;

    std::vector<std::shared_ptr<node_model>> m_dirs;
    std::vector<std::shared_ptr<node_model>> m_files;
    int m_catalogId = 0;
    int m_superId = 0;
    QByteArray m_name;
};

}  // namespace mardusk::velorin::file::model
