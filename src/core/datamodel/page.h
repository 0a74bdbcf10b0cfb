#pragma once

#include "core/datamodel/base_model.h"

namespace VLCore::DataModel {

// One board page: what the topic shows and what local actions target.
class Page : public BaseModel {
public:
    int getModelType() const override { return kModelPage; }
};

}  // namespace VLCore::DataModel
