#pragma once

#include <string>

namespace VLCore {

class JsonData;

// One page summary of the document a meeting's board shows.
class DocumentPage {
public:
    virtual ~DocumentPage() = default;

    // "pageNo" (a number), then "pageId", "documentId" and "title" (strings); raises type error
    // 302 for a missing or mistyped one.
    bool fromJson(const JsonData& data);

    std::string& getPageId() { return m_pageId; }
    int& getPageNo() { return m_pageNo; }
    const std::string& getDocumentId() const { return m_documentId; }
    const std::string& getTitle() const { return m_title; }

private:
    std::string m_pageId;
    std::string m_documentId;
    std::string m_title;
    int m_pageNo = 0;
};

}  // namespace VLCore
