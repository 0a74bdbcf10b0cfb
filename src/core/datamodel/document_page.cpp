/*
 * Fills a page summary one member at a time, so a failure leaves the members read before it
 * changed.
 */
#include "core/datamodel/document_page.h"

#include "core/json_data.h"

namespace VLCore {

bool DocumentPage::fromJson(const JsonData& data) {
    m_pageNo = data.getInt("pageNo");
    m_pageId = data.getString("pageId");
    m_documentId = data.getString("documentId");
    m_title = data.getString("title");
    return true;
}

}  // namespace VLCore
