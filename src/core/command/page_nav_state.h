#pragma once

#include <string>

namespace VLCore::Command {

// Where a document stands: its current page and page count, whether the numbers belong to a
// document, and the document's name. Zero for everything that has no pages.
struct PageNavState {
    int currentPage = 0;
    int pageCount = 0;
    bool isDocument = false;
    std::string text;
};

}  // namespace VLCore::Command
