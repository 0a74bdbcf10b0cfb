#pragma once

#include "core/datamodel/base_model.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VLCache {
class ResourceInfo;
}

namespace VLCore::DataModel {

class LiveVideoWidget;
class TextWidget;

// True when a's order is below b's, both read as unsigned 32-bit stamps.
bool orderLess(const std::shared_ptr<BaseWidget>& a, const std::shared_ptr<BaseWidget>& b);

// One sheet of the board: its ink layer and the widgets on it, kept sorted by their order.
// Read once from its JSON before it is shared; afterwards the widget list is guarded by the
// page's lock.
class Page : public BaseModel {
public:
    // Resource widgets placed at a point keep their bounds this far down and are moved up by as
    // much; every peer places them this way.
    static constexpr float kPlacedBoundsTop = 80.0f;
    // Far above any real page (a few dozen pictures, documents and blocks); a page of a
    // participant's hundred thousand widgets would hold gigabytes and a visit of each per frame.
    // Past it, widgets are refused.
    static constexpr size_t kMaxWidgets = 1000;

    int getModelType() const override { return kModelPage; }
    std::shared_ptr<MarkableLayer> getMarkableLayer() override { return m_layer; }
    std::shared_ptr<BaseWidget> findChild(const Guid& id) override;
    // Raises type error 302 for a missing or mistyped required key, keeping what was read.
    bool fromJson(const JsonData& data) override;
    // False when the file cannot be opened; raises the library's parse error for non-JSON text.
    bool loadFile(const char* path);

    // False, the widget refused, when the page holds kMaxWidgets already.
    bool addWidget(std::shared_ptr<BaseWidget> widget);
    bool removeWidget(const Guid& id);
    std::vector<std::shared_ptr<BaseWidget>> getWidgets() const;

    // A widget for a resource, placed at `at`; not added to the page.
    std::shared_ptr<BaseWidget> createResourceWidget(
        const std::shared_ptr<VLCache::ResourceInfo>& info, const Rect& at);
    // A widget for a resource, sized from its file (at keeps its width and takes the file's
    // aspect ratio) and added to the page; empty for a picture whose size cannot be told.
    std::shared_ptr<BaseWidget> addResourceWidget(
        const std::shared_ptr<VLCache::ResourceInfo>& info, Rect& at);
    std::shared_ptr<LiveVideoWidget> addLiveVideoWidget(const Guid& id, int streamWidth,
                                                        int streamHeight, const Rect& bounds);
    std::shared_ptr<TextWidget> createTextWidget(const Guid& id, std::string text, int fontSize,
                                                 std::string textColor, std::string bgColor,
                                                 const Rect& bounds, Guid parentId);

    // The widget of the element's "widgetType" (which must be a string), unread; empty for a
    // type this board does not know.
    static std::shared_ptr<BaseWidget> makeWidget(const JsonData& element);

    Guid getIdOrNew() const;
    std::string getBgColor() const { return m_bgColor; }
    std::string getTitle() const { return m_title; }
    int getPageNo() const { return m_pageNo; }
    int getPageSum() const { return m_pageSum; }
    int getPacketType() const { return m_packetType; }
    bool isFragment() const { return m_fragment; }
    int getBoardWidth() const { return m_boardWidth; }
    int getBoardHeight() const { return m_boardHeight; }

private:
    static void place(BaseWidget& widget, const Rect& at);
    void readWidgets(const nlohmann::json& widgets);

    std::string m_bgColor;
    std::string m_title;
    int m_pageNo = 0;
    int m_pageSum = 0;
    int m_packetType = 0;
    bool m_fragment = false;
    std::vector<std::shared_ptr<BaseWidget>> m_widgets;
    int m_boardWidth = 0;
    int m_boardHeight = 0;
    std::shared_ptr<MarkableLayer> m_layer;
    mutable std::mutex m_lock;
};

}  // namespace VLCore::DataModel
