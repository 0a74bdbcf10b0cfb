#pragma once

#include "core/action/base_action.h"

namespace VLCore::DataModel {
class Page;
}

namespace VLCore {

// Which page the board shows, with the page's whole document. Only received: the meeting
// service sends it. It carries no sender, so every page action is filed under the null sender.
class PageAction : public BaseAction {
public:
    PageAction() { setPacketType(kPacketPage); }

    // "packetType", "meetingId", "pageId" and "isFragment" (type error 302 for a mistyped one),
    // a fresh id, then the page read from the whole object.
    bool fromJson(const JsonData& data) override;
    JsonData toJson() override { return JsonData(); }
    std::string toString() override { return std::string(); }
    // Makes its executor here.
    bool prepareExecutor() override;
    // How the first page of a meeting comes up: it runs while no page is shown.
    bool needsPage() override { return false; }

    std::shared_ptr<DataModel::Page> getPage() const { return m_page; }

private:
    std::shared_ptr<DataModel::Page> m_page;
};

}  // namespace VLCore
