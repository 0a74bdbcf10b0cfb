#pragma once

#include "core/datamodel/markable_widget.h"

namespace VLCore::DataModel {

// A picture on the page; everything it needs is in the markable widget.
class ImageWidget : public MarkableWidget {
public:
    int getModelType() const override { return kModelImageWidget; }
};

}  // namespace VLCore::DataModel
