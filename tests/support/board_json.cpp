/*
 * Builds sample JSON for resources, widgets and pages, and page models and actions parsed from it.
 * Each builder returns a fresh object, so a test can change fields before using it. pageAction()
 * and numberedPage() start from pageJson(), take their ids from idText() and go through the
 * engine's own fromJson().
 */
#include "support/board_json.h"

#include "core/action/page_action.h"
#include "core/datamodel/page.h"
#include "core/json_data.h"

#include <cstdio>

namespace VLTest {

using nlohmann::json;

std::string idText(int n) {
    char text[40];
    // Padding to twelve digits gives 36 characters, which fit the buffer with their terminator: 7
    // becomes 00000000-0000-0000-0000-000000000007.
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return text;
}

json resourceJson(const std::string& id, const std::string& type, const std::string& localPath,
                  const std::string& md5) {
    return json{{"resourceId", id},
                {"name", "file"},
                {"localPath", localPath},
                {"md5sum", md5},
                {"resourceStatus", "Success"},
                {"type", type}};
}

json widgetJson(const std::string& type, const std::string& id, long long order) {
    json widget{
        {"widgetType", type},    {"_id", id},     {"left", 10},     {"top", 20},
        {"width", 300},          {"height", 200}, {"order", order}, {"onwerId", idText(999)},
        {"currentPageNumber", 2}};
    // Text and live video widgets get fields of their own; any other type name gets a resourceInfo
    // instead.
    if (type == "TextWidget") {
        widget["textColor"] = "#ff000000";
        widget["bgColor"] = "#00ffffff";
        widget["fontSize"] = 18;
        widget["text"] = "hello";
    } else if (type == "LiveVideoWidget") {
        widget["streamWidth"] = 640;
        widget["streamHeight"] = 480;
    } else {
        // The resource id follows from the order: 1234 gives 234 + 5000, so idText(5234). The
        // remainder keeps the number within int, but orders 234 and 1234 share a resource id.
        widget["resourceInfo"] =
            resourceJson(idText(order % 1000 + 5000), type == "OfficeWidget" ? "PDF" : "Image",
                         "C:\\files\\picture.png", "0123456789abcdef0123456789abcdef");
    }
    return widget;
}

json imageWidgetJson(const std::string& id, long long order) {
    return widgetJson("ImageWidget", id, order);
}

json pageJson(const std::string& id) {
    return json{{"bgColor", "#ffffffff"},
                {"title", "page"},
                {"pageNo", 1},
                {"pageSum", 3},
                {"pageId", id},
                {"packetType", 4},
                {"isFragment", false},
                {"widgets", json::array()}};
}

std::shared_ptr<VLCore::PageAction> pageAction(int id) {
    json message = pageJson(idText(id));
    message["meetingId"] = "meeting";
    auto action = std::make_shared<VLCore::PageAction>();
    action->fromJson(VLCore::JsonData(message));
    return action;
}

std::shared_ptr<VLCore::DataModel::Page> numberedPage(int pageNo, int pageSum) {
    json page = pageJson(idText(pageNo));
    // Replaces pageJson()'s defaults of page 1 of 3.
    page["pageNo"] = pageNo;
    page["pageSum"] = pageSum;
    auto model = std::make_shared<VLCore::DataModel::Page>();
    model->fromJson(VLCore::JsonData(page));
    return model;
}

}  // namespace VLTest
