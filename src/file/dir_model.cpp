/*
 * Turns a JSON catalog into list rows, and a dragged file row into MIME data that read_drag
 * decodes again. Loading parses into locals first and moves them into the model, inside a reset,
 * only once the whole catalog proves well formed, so a failed load leaves the earlier contents in
 * place. Row numbers follow one layout, an optional back row, then directories, then files, and
 * the methods that take a row must agree on that offset.
 */
#include "file/dir_model.h"

#include <nlohmann/json.hpp>

#include <QMimeData>

#include <limits>
#include <optional>

namespace mardusk::velorin::file::model {

namespace {

using json = nlohmann::json;

const char* const kBackText = "返回上级目录";
const char* const kRootName = "根目录";

// A present key must have the wanted type; a missing one keeps the default unless required.
bool read_text(const json& from, const char* key, QByteArray& into, bool required = false) {
    const auto found = from.find(key);
    if (found == from.end()) return !required;
    // A JSON null counts as present, so it fails here instead of keeping the default.
    if (!found->is_string()) return false;
    into = QByteArray::fromStdString(found->get<std::string>());
    return true;
}

template <class Number>
bool read_number(const json& from, const char* key, Number& into, bool required = false) {
    const auto found = from.find(key);
    if (found == from.end()) return !required;
    // Integers only: 12.0 and "12" are both refused.
    if (!found->is_number_integer()) return false;
    const auto value = found->get<long long>();
    // The range is checked before narrowing: 3000000000 is accepted for the 64-bit fileSize but
    // refused for an int such as width.
    if (value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max())
        return false;
    into = static_cast<Number>(value);
    return true;
}

// A missing higherId stays 0, but one of the wrong type discards the entry, and through
// read_entries the whole catalog.
std::optional<node_model> read_dir(const json& from) {
    node_model dir;
    dir.is_dir = true;
    if (!from.is_object() || !read_text(from, "name", dir.name, true) ||
        !read_number(from, "catalogId", dir.catalogId, true) ||
        !read_number(from, "higherId", dir.higherId))
        return std::nullopt;
    return dir;
}

// Only name and resourceId are required. A missing width or height stays 0, which file_explorer
// replaces with its default size.
std::optional<node_model> read_file(const json& from) {
    node_model file;
    if (!from.is_object() || !read_text(from, "name", file.name, true) ||
        !read_text(from, "resourceId", file.resourceId, true) ||
        !read_text(from, "fileMd5", file.fileMd5) || !read_text(from, "url", file.url) ||
        !read_number(from, "fileSize", file.fileSize) || !read_number(from, "width", file.width) ||
        !read_number(from, "height", file.height))
        return std::nullopt;
    file.type = node_model::type_of(file.name);
    return file;
}

// The entries of an array key (a missing key: none); false when it is no array or an entry is
// malformed.
bool read_entries(const json& catalog, const char* key,
                  std::optional<node_model> (*read)(const json&),
                  std::vector<std::shared_ptr<node_model>>& into) {
    const auto found = catalog.find(key);
    if (found == catalog.end()) return true;
    if (!found->is_array()) return false;
    for (const json& element : *found) {
        auto entry = read(element);
        // Entries read before the bad one stay in the output vector; load passes local vectors,
        // which it drops on failure.
        if (!entry) return false;
        into.push_back(std::make_shared<node_model>(std::move(*entry)));
    }
    return true;
}

}  // namespace

bool dir_model::load(const json& catalog) {
    int catalogId = 0;
    int superId = 0;
    // This default survives only for catalog 0, whose name and superId are not read; any other
    // catalog must supply both.
    QByteArray name = kRootName;
    std::vector<std::shared_ptr<node_model>> dirs;
    std::vector<std::shared_ptr<node_model>> files;
    // The order matters: catalogId is read first because its value decides whether name and
    // superId are required, and the chain stops at the first failure.
    const bool wellFormed = catalog.is_object() &&
                            read_number(catalog, "catalogId", catalogId, true) &&
                            (catalogId == 0 || (read_text(catalog, "name", name, true) &&
                                                read_number(catalog, "superId", superId, true))) &&
                            read_entries(catalog, "catalogs", read_dir, dirs) &&
                            read_entries(catalog, "resources", read_file, files);
    if (!wellFormed) return false;
    // The id decides whether there is a back row, so it has to change together with both vectors
    // inside the reset; otherwise a view could see rows that do not match the data.
    beginResetModel();
    m_catalogId = catalogId;
    m_superId = superId;
    m_name = name;
    m_dirs = std::move(dirs);
    m_files = std::move(files);
    endResetModel();
    return true;
}

int dir_model::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which is itself a row, has no children.
    if (parent.isValid()) return 0;
    return (has_back_row() ? 1 : 0) + static_cast<int>(m_dirs.size() + m_files.size());
}

const node_model* dir_model::entry(int row) const {
    // With a back row, 2 directories and 3 files, row 2 gives 1, the second directory, and row 3
    // gives 2, which is past the directories and so becomes file 0.
    const int at = row - (has_back_row() ? 1 : 0);
    // The back row gives -1 here; it has to be caught before the cast to an unsigned type makes it
    // a huge index.
    if (at < 0) return nullptr;
    const auto index = static_cast<size_t>(at);
    if (index < m_dirs.size()) return m_dirs[index].get();
    if (index - m_dirs.size() < m_files.size()) return m_files[index - m_dirs.size()].get();
    return nullptr;
}

QVariant dir_model::data(const QModelIndex& index, int role) const {
    // The display and decoration roles lie below type_role and get an invalid QVariant, which
    // leaves the drawing to the delegate.
    if (!index.isValid() || role < type_role || role > target_role) return {};
    // Past the end entry returns null, so this check is what allows the node to be dereferenced
    // below.
    if (index.row() >= rowCount()) return 0;
    if (has_back_row() && index.row() == 0) {
        switch (role) {
            case name_role:
                return QString::fromUtf8(kBackText);
            case is_dir_role:
                return true;
            // The back row reports itself as a directory whose target is the parent catalog, so
            // the list opens it like any other directory.
            case target_role:
                return m_superId;
            default:
                return 0;
        }
    }
    const node_model* node = entry(index.row());
    switch (role) {
        case type_role:
            return node->type;
        case name_role:
            return QString::fromUtf8(node->name);
        case resource_role:
            return QString::fromUtf8(node->resourceId);
        case is_dir_role:
            return node->is_dir;
        // Only target_role gets here, given the range check above. Its type varies, an int for a
        // directory and a string for a file, so callers read is_dir_role first.
        default:
            return node->is_dir ? QVariant(node->catalogId)
                                : QVariant(QString::fromUtf8(node->resourceId));
    }
}

Qt::ItemFlags dir_model::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    // With a back row and 2 directories the first draggable row is 3.
    const int firstFile = (has_back_row() ? 1 : 0) + static_cast<int>(m_dirs.size());
    return index.isValid() && index.row() >= firstFile ? base | Qt::ItemIsDragEnabled : base;
}

QStringList dir_model::mimeTypes() const {
    return {kMimeResourceId, kMimeCheckSum, kMimeName, kMimeWidth, kMimeHeight};
}

QMimeData* dir_model::mimeData(const QModelIndexList& indexes) const {
    // The caller takes ownership. When there is no file to drag the object is returned without
    // formats, and read_drag then yields none.
    auto* mime = new QMimeData;
    if (indexes.isEmpty() || !indexes.first().isValid()) return mime;
    const int row = indexes.first().row();
    const node_model* node = has_back_row() && row == 0 ? nullptr : entry(row);
    if (!node || node->is_dir) return mime;
    // UTF-8 whatever the locale: names from the server are Unicode.
    mime->setData(kMimeResourceId, node->resourceId);
    mime->setData(kMimeCheckSum, node->fileMd5);
    mime->setData(kMimeName, node->name);
    mime->setData(kMimeWidth, QByteArray::number(node->width));
    mime->setData(kMimeHeight, QByteArray::number(node->height));
    return mime;
}

std::optional<dir_model::dropped_file> dir_model::read_drag(const QMimeData* mime) {
    // The resource id alone marks a file's drag. The other formats may be absent: their text is
    // then empty and the sizes convert to 0.
    if (!mime || !mime->hasFormat(kMimeResourceId)) return std::nullopt;
    return dropped_file{QString::fromUtf8(mime->data(kMimeResourceId)),
                        QString::fromUtf8(mime->data(kMimeCheckSum)),
                        QString::fromUtf8(mime->data(kMimeName)), mime->data(kMimeWidth).toInt(),
                        mime->data(kMimeHeight).toInt()};
}

}  // namespace mardusk::velorin::file::model
