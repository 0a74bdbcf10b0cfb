/*
 * Builds a page of the board from JSON and then adds, finds and removes widgets on it. fromJson
 * fills the plain fields, the ink layer and the widget list, and sorts that list; it takes no
 * lock, so it must finish before other threads see the page. Afterwards addWidget, removeWidget,
 * findChild and getWidgets reach the list under m_lock. Widgets made for a resource are positioned
 * and stamped by place, and those to be kept go in through addWidget, which enforces the bound.
 */
#include "core/datamodel/page.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/hub/channel_board.h"
#include "core/datamodel/image_widget.h"
#include "core/datamodel/json_array.h"
#include "core/datamodel/live_video_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/order_stamp.h"
#include "core/datamodel/text_widget.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/log/logger.h"
#include "io/velorin_service.h"
#include "render/media/image_size_probe.h"
#include "render/media/pdf_probe.h"

#include <algorithm>
#include <fstream>

namespace VLCore::DataModel {
namespace {

// Keeps the width and takes the picture's aspect ratio.
void refit(Rect& at, const VLRender::Media::PictureSize& size) {
    // The height follows from the width: a rectangle 400 wide for a 1600 by 900 picture becomes
    // 225 high. The size must not be zero, as the width is the divisor; callers check this first.
    const float width = static_cast<float>(size.first);
    const float height = static_cast<float>(size.second);
    at = Rect(at.x(), at.y(), at.width(), at.width() * height / width);
}

std::shared_ptr<Log::Logger> defaultLogger() {
    // Without a log service the result is null, so callers test it before they log.
    const auto logService = VLIO::VelorinService::instance().getLogService();
    return logService ? logService->getLogger("default") : nullptr;
}

}  // namespace

bool orderLess(const std::shared_ptr<BaseWidget>& a, const std::shared_ptr<BaseWidget>& b) {
    // Stamps pass through int on their way into a widget, so the casts matter: 3000000000 is held
    // as -1294967296 and would sort below 1 if compared as signed. Neither pointer may be null.
    return static_cast<uint32_t>(a->getOrder()) < static_cast<uint32_t>(b->getOrder());
}

bool Page::fromJson(const JsonData& data) {
    m_bgColor = data.getString("bgColor");
    m_title = data.getString("title");
    m_pageNo = data.getInt("pageNo");
    m_pageSum = data.getInt("pageSum");
    // The id has to be set before the layer and the widgets are read, since both take it from
    // getId().
    setId(Guid(data.getString("pageId")));
    m_packetType = data.getInt("packetType");
    m_fragment = data.getBool("isFragment");

    // A page without a channel board gets the default board size, so its bounds are set either
    // way.
    const auto board = getChannelBoard();
    const auto size =
        board ? board->getBoardSize()
              : std::make_pair(ChannelBoard::kDefaultBoardWidth, ChannelBoard::kDefaultBoardHeight);
    m_boardWidth = size.first;
    m_boardHeight = size.second;
    setBounds(Rect(0, 0, static_cast<float>(m_boardWidth), static_cast<float>(m_boardHeight)));

    m_layer = std::make_shared<MarkableLayer>();
    m_layer->setId(getId());
    m_layer->fromJson(data);

    readWidgets(data.getValue("widgets"));
    // The sort is stable, so widgets with equal stamps keep their order in the document. Only the
    // page's own list is sorted here, not the children of a widget.
    std::stable_sort(m_widgets.begin(), m_widgets.end(), orderLess);
    return true;
}

// Two counts run side by side: held is the number of widgets kept, children included, and is what
// the bound limits; read is the number of top-level elements looked at, and serves only the log
// message.
void Page::readWidgets(const nlohmann::json& widgets) {
    const auto& elements = arrayElements(widgets);
    // Children count as well: each is a view of its own.
    size_t held = 0;
    size_t read = 0;
    for (const nlohmann::json& element : elements) {
        // Tested before the element is counted as read, so it counts as refused. With 1200
        // accepted elements without children the loop stops at read 1000 and the log reports 200
        // of 1200.
        if (held >= kMaxWidgets) break;
        ++read;
        const JsonData elementData(element);
        const auto widget = makeWidget(elementData);
        // An element of unknown type, or one whose fromJson returns false, is skipped together
        // with its children and uses up none of the bound.
        if (!widget || !widget->fromJson(elementData)) continue;
        widget->setParentId(getId());
        m_widgets.push_back(widget);
        ++held;

        // Children are read one level deep: a child's own "widgets" are not looked at.
        const nlohmann::json& children = elementData.getValue("widgets");
        for (const nlohmann::json& childElement : arrayElements(children)) {
            // This leaves only the inner loop; the widget stays with the children it has, and the
            // outer loop stops at its own test because held no longer changes.
            if (held >= kMaxWidgets) break;
            const JsonData childData(childElement);
            const auto child = makeWidget(childData);
            if (!child || !child->fromJson(childData)) continue;
            child->setParentId(widget->getId());
            widget->addChild(child);
            ++held;
        }
    }
    if (read < elements.size())
        if (const auto logger = defaultLogger())
            logger->rejected("widget bound",
                             "page %s: %zu of %zu widgets refused, more than %zu a page\n",
                             getId().str().c_str(), elements.size() - read, elements.size(),
                             kMaxWidgets);
}

std::shared_ptr<BaseWidget> Page::makeWidget(const JsonData& element) {
    // An unknown type name is no error: it yields an empty pointer, which readWidgets skips.
    switch (widgetTypeFromName(element.getString("widgetType"))) {
        case kModelImageWidget:
            return std::make_shared<ImageWidget>();
        case kModelOfficeWidget:
            return std::make_shared<OfficeWidget>();
        case kModelTextWidget:
            return std::make_shared<TextWidget>();
        case kModelLiveVideoWidget:
            return std::make_shared<LiveVideoWidget>();
        default:
            return nullptr;
    }
}

bool Page::loadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // Fills the page through fromJson without the lock, so this too belongs before the page is
    // shared.
    return fromJson(JsonData(parseJson(file)));
}

bool Page::addWidget(std::shared_ptr<BaseWidget> widget) {
    if (!widget) return false;
    // The test and the append share one lock; otherwise two threads that both saw 999 widgets
    // could both add one. The mutex is not recursive, so nothing called from here may come back to
    // a locking method of this page.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_widgets.size() >= kMaxWidgets) {
        if (const auto logger = defaultLogger())
            logger->rejected("widget bound", "page %s: widget %s refused, the page holds %zu\n",
                             getId().str().c_str(), widget->getId().str().c_str(),
                             m_widgets.size());
        return false;
    }
    m_widgets.push_back(std::move(widget));
    return true;
}

bool Page::removeWidget(const Guid& id) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = std::find_if(m_widgets.begin(), m_widgets.end(),
                                    [&](const auto& widget) { return widget->getId() == id; });
    if (found == m_widgets.end()) return false;
    // A copy of the pointer, not a reference into the list: std::remove shifts the elements while
    // it compares them with this value. Each entry of this same widget goes, but another widget
    // with an equal id stays.
    const std::shared_ptr<BaseWidget> widget = *found;
    m_widgets.erase(std::remove(m_widgets.begin(), m_widgets.end(), widget), m_widgets.end());
    return true;
}

std::shared_ptr<BaseWidget> Page::findChild(const Guid& id) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Looks at the page's own widgets only, not at their children; with duplicate ids the first
    // one wins.
    for (const auto& widget : m_widgets) {
        if (widget->getId() == id) return widget;
    }
    return nullptr;
}

std::vector<std::shared_ptr<BaseWidget>> Page::getWidgets() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy of the list, so callers can walk it without the lock while others add or
    // remove. The widgets themselves are shared, not copied.
    return m_widgets;
}

Guid Page::getIdOrNew() const {
    // A new id is not stored in the page, so a page without a valid id asks for another at each
    // call.
    return getId().isValid() ? getId() : newGuid();
}

void Page::place(BaseWidget& widget, const Rect& at) {
    widget.setOrder(static_cast<int>(newOrderStamp()));
    // The shift and the bounds' top cancel out. For a rectangle at (100, 200) the widget is moved
    // by (100, 120) and its bounds start at (0, 80), so its corner still lands on (100, 200). With
    // neither coordinate above zero, the rectangle becomes the bounds and the transform is not
    // touched.
    if (at.x() > 0 || at.y() > 0) {
        widget.setTransform(Matrix4().translate(at.x(), at.y() - kPlacedBoundsTop, 0.0f));
        widget.setBounds(Rect(0, kPlacedBoundsTop, at.width(), at.height()));
    } else {
        widget.setBounds(at);
    }
}

std::shared_ptr<BaseWidget> Page::createResourceWidget(
    const std::shared_ptr<VLCache::ResourceInfo>& info, const Rect& at) {
    if (!info) return nullptr;
    std::shared_ptr<BaseWidget> widget;
    if (info->getType() == VLCache::kResourceImage)
        widget = std::make_shared<ImageWidget>();
    else if (info->getType() == VLCache::kResourcePdf || info->isOfficeDocument())
        widget = std::make_shared<OfficeWidget>();
    else
        return nullptr;
    // The rectangle is used as given; unlike addResourceWidget, no file is probed for its aspect
    // ratio.
    place(*widget, at);
    widget->setResource(info);
    return widget;
}

std::shared_ptr<BaseWidget> Page::addResourceWidget(
    const std::shared_ptr<VLCache::ResourceInfo>& info, Rect& at) {
    if (!info) return nullptr;
    const std::string path =
        VLCache::ResourceService::instance().getLocalPath(info->getResourceId());
    std::shared_ptr<BaseWidget> widget;
    if (info->getType() == VLCache::kResourceImage) {
        const VLRender::Media::PictureSize size = VLRender::Media::probeImageSize(path);
        // A zero width would be a divisor in refit, so the picture is turned down before at is
        // changed.
        if (size.first == 0 || size.second == 0) return nullptr;
        widget = std::make_shared<ImageWidget>();
        refit(at, size);
    } else if (info->getType() == VLCache::kResourcePdf) {
        widget = std::make_shared<OfficeWidget>();
        // A first page without a size leaves the rectangle as given.
        const VLRender::Media::PictureSize size =
            VLRender::Media::PdfProbe::instance().probePdfPageSize(path);
        if (size.first != 0 && size.second != 0) refit(at, size);
    } else if (info->isOfficeDocument()) {
        widget = std::make_shared<OfficeWidget>();
        // No size is probed for an office document, so at stays as given.
        info->setStatus(VLCache::kStatusAwaitingConversion);
    } else {
        return nullptr;
    }
    place(*widget, Rect(at));
    widget->setResource(info);
    // addWidget takes its own copy of the pointer, so widget is still set here and can be
    // returned.
    return addWidget(widget) ? widget : nullptr;
}

std::shared_ptr<LiveVideoWidget> Page::addLiveVideoWidget(const Guid& id, int streamWidth,
                                                          int streamHeight, const Rect& bounds) {
    auto widget = std::make_shared<LiveVideoWidget>();
    // Bounds, id and stream size are set before addWidget, because from then on other threads can
    // find the widget.
    widget->setBounds(bounds);
    widget->setId(id);
    widget->setStreamSize(streamWidth, streamHeight);
    return addWidget(widget) ? widget : nullptr;
}

std::shared_ptr<TextWidget> Page::createTextWidget(const Guid& id, std::string text, int fontSize,
                                                   std::string textColor, std::string bgColor,
                                                   const Rect& bounds, Guid parentId) {
    auto widget = std::make_shared<TextWidget>();
    widget->setId(id);
    widget->setBounds(bounds);
    // The cast to int keeps the stamp's bits, and orderLess turns them back into an unsigned
    // number.
    widget->setOrder(static_cast<int>(newOrderStamp()));
    widget->setText(std::move(text));
    widget->setTextColor(std::move(textColor));
    widget->setFontSize(fontSize);
    widget->setBgColor(std::move(bgColor));
    // The caller adds the widget where it belongs; an invalid parent id leaves the widget's parent
    // as constructed.
    if (parentId.isValid()) widget->setParentId(parentId);
    return widget;
}

}  // namespace VLCore::DataModel
