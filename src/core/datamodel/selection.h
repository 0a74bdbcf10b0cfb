#pragma once

#include "core/datamodel/base_model.h"
#include "core/datamodel/rectangle_info.h"
#include "core/point.h"

#include <vector>

namespace VLCore::DataModel {

// A rubber-band selection on a layer: the rectangle spanned from a start point, the strokes in
// it, and the group id under which the layer files it.
class Selection : public BaseModel {
public:
    int getModelType() const override { return kModelSelection; }
    // The bounds are the rectangle's.
    Rect& getBounds() override { return m_rectangle.getBounds(); }
    void setBounds(const Rect& r) override;

    RectangleInfo& getRectangleInfo() { return m_rectangle; }
    void setStartPoint(const Point& point) { m_startPoint = point; }
    bool spanTo(const Point& point);

    void addStrokeId(const Guid& id) { m_strokeIds.push_back(id); }
    void addStrokeIds(const std::vector<Guid>& ids);
    void removeStrokeId(const Guid& id);
    std::vector<Guid>& getStrokeIds() { return m_strokeIds; }

    Guid& getGroupId() { return m_groupId; }
    void setGroupId(const Guid& groupId) { m_groupId = groupId; }

private:
    RectangleInfo m_rectangle;
    Point m_startPoint;
    std::vector<Guid> m_strokeIds;
    Guid m_groupId;
};

}  // namespace VLCore::DataModel
