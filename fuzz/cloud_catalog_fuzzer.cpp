// Cloud-disk catalogs as the file server sends them, into a directory model, then every row and
// role of it as the file list reads them, and a drag of all its rows.
#include "fuzz_app.h"

#include "core/json_parse.h"
#include "file/dir_model.h"

#include <QMimeData>

#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

using mardusk::velorin::file::model::dir_model;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json catalog;
    try {
        catalog = VLCore::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    dir_model model;
    if (!model.load(catalog)) return 0;
    QModelIndexList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        rows << index;
        model.flags(index);
        for (int role = Qt::DisplayRole; role <= dir_model::target_role; ++role)
            model.data(index, role);
    }
    const std::unique_ptr<QMimeData> drag(model.mimeData(rows));
    if (drag) dir_model::read_drag(drag.get());
    return 0;
}
