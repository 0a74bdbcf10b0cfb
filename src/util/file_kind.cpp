/*
 * Sorts file names into kinds by an exact match of the extension against a fixed table.
 */
#include "util/file_kind.h"

namespace mardusk::velorin::util {

file_kind_value file_kind(const QString& name) {
    // Without a dot lastIndexOf gives -1, so mid(0) keeps the whole name. Lower-casing here means
    // that the rows must be lower case.
    const QString extension = name.mid(name.lastIndexOf('.') + 1).toLower();
    static const struct {
        const char* extension;
        file_kind_value kind;
    } kinds[] = {
        {"doc", file_word},          {"docx", file_word},       {"ppt", file_presentation},
        {"pptx", file_presentation}, {"xls", file_spreadsheet}, {"xlsx", file_spreadsheet},
        {"pdf", file_pdf},           {"jpeg", file_image},      {"jpg", file_image},
        {"png", file_image},
    };
    for (const auto& row : kinds)
        if (extension == row.extension) return row.kind;
    return file_not_accepted;
}

}  // namespace mardusk::velorin::util
