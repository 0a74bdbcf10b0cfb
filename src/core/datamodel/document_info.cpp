#include "core/datamodel/document_info.h"

#include "io/app_notify.h"
#include "core/hub/channel_board.h"
#include "core/datamodel/page.h"
#include "core/datamodel/document_page.h"
#include "core/json_data.h"

namespace VLCore {

DocumentInfo& DocumentInfo::instance() {
    static DocumentInfo info;
    return info;
}

bool DocumentInfo::load(const nlohmann::json& document) {
    // Everything is read before anything changes: a document that fails leaves the board, the
    // summaries and the application as they were.
    const nlohmann::json& summaries = jsonMember(document, "pageSummariesVOList");
    const std::string fileGroupId = jsonMember(document, "fileGroupId").get<std::string>();
    int width = jsonToInt(jsonMember(document, "width"));
    int height = jsonToInt(jsonMember(document, "height"));
    // A board has a positive size: a zero (or, from a broken peer, negative) side means none.
    if (width <= 0 || height <= 0) {
        width = ChannelBoard::kDefaultBoardWidth;
        height = ChannelBoard::kDefaultBoardHeight;
    }

    const auto board = getChannelBoard();
    const auto currentPage = board ? board->getCurrentPage() : nullptr;
    const std::string currentPageId = currentPage ? currentPage->getIdOrNew().str() : std::string();
    std::vector<std::shared_ptr<DocumentPage>> pages;
    int currentPageNo = 0;
    // Only an array has elements; any other value lists no page.
    if (summaries.is_array()) {
        for (const nlohmann::json& element : summaries) {
            auto page = std::make_shared<DocumentPage>();
            page->fromJson(JsonData(element));
            if (currentPage && page->getPageId() == currentPageId) currentPageNo = page->getPageNo();
            pages.push_back(std::move(page));
        }
    }
    const int pageCount = static_cast<int>(pages.size());
    const std::string summariesText = summaries.dump();

    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_summaries = summaries;
        m_pages = std::move(pages);
    }
    if (board) {
        board->setFileGroupId(Guid(fileGroupId));
        board->setBoardSize(width, height);
    }
    notify_board_size_changed(width, height);
    notify_document_pages(summariesText);
    if (currentPageNo != 0) notify_page_number_changed(currentPageNo, pageCount, true);
    return true;
}

std::string DocumentInfo::toString() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_summaries.is_null() ? std::string() : m_summaries.dump();
}

std::vector<std::shared_ptr<DocumentPage>> DocumentInfo::getPages() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pages;
}

}  // namespace VLCore
