#pragma once

#include <QString>

namespace mardusk::velorin::util {

// What the board takes from a local file, by the extension of its name or URL.
enum file_kind_value : int {
    file_not_accepted = 0,
    file_word = 1,
    file_presentation = 2,
    file_spreadsheet = 3,
    file_pdf = 4,
    file_image = 5,
};

// The text after the last "." (the whole text without one), case ignored.
file_kind_value file_kind(const QString& name);

}  // namespace mardusk::velorin::util
