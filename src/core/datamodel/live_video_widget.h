#pragma once

#include "core/datamodel/markable_widget.h"

#include <string>

namespace VLCore::DataModel {

// The picture of a video source. The source id is local (set by the channel board), not JSON.
class LiveVideoWidget : public MarkableWidget {
public:
    int getModelType() const override { return kModelLiveVideoWidget; }
    bool fromJson(const JsonData& data) override;
    // The stream size goes out as unsigned numbers.
    bool toJson(JsonData& out) override;

    std::string& getSourceId() { return m_sourceId; }
    void setSourceId(std::string sourceId) { m_sourceId = std::move(sourceId); }
    void setStreamSize(int width, int height);
    int getStreamWidth() const { return m_streamWidth; }
    int getStreamHeight() const { return m_streamHeight; }

private:
    std::string m_sourceId;
    int m_streamWidth = 0;
    int m_streamHeight = 0;
};

}  // namespace VLCore::DataModel
