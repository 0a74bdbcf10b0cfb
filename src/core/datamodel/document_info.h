#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VLCore {

class DocumentPage;

// The page summaries of the document the board shows, as the session last received them.
class DocumentInfo {
public:
    static DocumentInfo& instance();
    virtual ~DocumentInfo() = default;
    DocumentInfo(const DocumentInfo&) = delete;
    DocumentInfo& operator=(const DocumentInfo&) = delete;

    // Takes a page-summaries document: sets the board's file group and size (2048 x 1280 when
    // either side is 0), tells the application, and rebuilds the pages. Raises type error 302
    // for a missing or mistyped member, before any of that changes.
    bool load(const nlohmann::json& document);
    // "" while there are no summaries, else their compact JSON text.
    std::string toString() const;
    std::vector<std::shared_ptr<DocumentPage>> getPages() const;

private:
    DocumentInfo() = default;

    mutable std::mutex m_lock;
    nlohmann::json m_summaries;
    std::vector<std::shared_ptr<DocumentPage>> m_pages;
};

}  // namespace VLCore
