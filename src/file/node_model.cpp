/*
 * Derives a file's type code by searching its lower-cased extension for known fragments, where the
 * first match wins.
 */
#include "file/node_model.h"

#include <QString>

namespace mardusk::velorin::file::model {

int node_model::type_of(const QByteArray& name) {
    const QString text = QString::fromUtf8(name);
    // Without a dot lastIndexOf gives -1, so the text is taken from 0. "Plan.DOCX" gives "docx",
    // which contains "doc".
    const QString extension = text.mid(text.lastIndexOf('.') + 1).toLower();
    if (extension.contains("doc")) return type_word;
    if (extension.contains("pdf")) return type_pdf;
    if (extension.contains("xls")) return type_spreadsheet;
    if (extension.contains("ppt")) return type_presentation;
    for (const char* picture : {"png", "jpg", "bmp", "jpeg"})
        if (extension.contains(picture)) return type_picture;
    return type_other;
}

}  // namespace mardusk::velorin::file::model
