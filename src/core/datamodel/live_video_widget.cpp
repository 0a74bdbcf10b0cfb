/*
 * Adds the size of the video stream to what a markable widget reads and writes.
 */
#include "core/datamodel/live_video_widget.h"

#include "core/json_data.h"

#include <cstdint>

namespace VLCore::DataModel {

bool LiveVideoWidget::fromJson(const JsonData& data) {
    if (!MarkableWidget::fromJson(data)) return false;
    m_streamWidth = data.getInt("streamWidth");
    m_streamHeight = data.getInt("streamHeight");
    return true;
}

bool LiveVideoWidget::toJson(JsonData& out) {
    MarkableWidget::toJson(out);
    out.value()["streamWidth"] = static_cast<uint32_t>(m_streamWidth);
    out.value()["streamHeight"] = static_cast<uint32_t>(m_streamHeight);
    return true;
}

// Leaves the bounds alone: the size of the stream and the size of the widget on the page are
// separate values.
void LiveVideoWidget::setStreamSize(int width, int height) {
    m_streamWidth = width;
    m_streamHeight = height;
}

}  // namespace VLCore::DataModel
