/*
 * Reads the envelope fields and the page from the same object; the page is stored only after it
 * has been read completely, so an exception while reading it leaves m_page unchanged.
 */
#include "core/action/page_action.h"

#include "core/action/page_executor.h"
#include "core/datamodel/page.h"

namespace VLCore {

bool PageAction::fromJson(const JsonData& data) {
    setPacketType(data.getInt("packetType"));
    setMeetingId(data.getString("meetingId"));
    setPageId(Guid(data.getString("pageId")));
    setFragment(data.getBool("isFragment"));
    setId(newGuid());
    auto page = std::make_shared<DataModel::Page>();
    page->fromJson(data);
    m_page = std::move(page);
    return true;
}

bool PageAction::prepareExecutor() {
    setExecutor(std::make_shared<PageExecutor>());
    return getExecutor()->bind(this);
}

}  // namespace VLCore
