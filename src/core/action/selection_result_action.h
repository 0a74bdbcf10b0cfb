#pragma once

#include "core/action/base_action.h"
#include "core/matrix4.h"
#include "core/rect.h"

#include <list>

namespace VLCore {

// The outcome of another participant's lasso selection: which strokes, inside which rectangle,
// and where the selection was moved. Received and kept only; it changes nothing on this board.
class SelectionResultAction : public BaseAction {
public:
    SelectionResultAction() { setPacketType(kPacketSelectionResult); }

    // The header, "groupId", "rect" ("x,y,width,height"; another count of parts answers false
    // before the strokes are read), "strokes", and the optional segment "x0".."y1" the rectangle's
    // diagonal was moved onto. A part that is no number raises "invalid stof argument".
    bool fromJson(const JsonData& data) override;
    // The header, "groupId" and "strokes".
    JsonData toJson() override;

    const Guid& getGroupId() const { return m_groupId; }
    const Rect& getRect() const { return m_rect; }
    const Matrix4& getTransform() const { return m_transform; }
    const std::list<Guid>& getStrokes() const { return m_strokes; }

private:
    Guid m_groupId;
    Rect m_rect;
    Matrix4 m_transform;
    std::list<Guid> m_strokes;
};

}  // namespace VLCore
