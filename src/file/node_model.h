#pragma once

#include <QByteArray>

namespace mardusk::velorin::file::model {

// File type codes, from the name's extension.
enum file_type : int {
    type_word = 0,
    type_presentation = 1,
    type_spreadsheet = 2,
    type_pdf = 3,
    type_picture = 4,
    type_other = 5,
};

// One entry of a cloud-disk directory: a sub-directory or a file.
struct node_model {
    QByteArray name;
    QByteArray resourceId;
    int catalogId = 0;
    int width = 0;
    int height = 0;
    int type = type_other;
    int higherId = 0;
    QByteArray fileMd5;
    bool is_dir = false;
    qint64 fileSize = 0;
    QByteArray url;

    // The code for a file name: its text after the last '.' (the whole name without one).
    static int type_of(const QByteArray& name);
};

}  // namespace mardusk::velorin::file::model
