#pragma once

#include "core/pipeline/base_filter.h"

namespace VLCore {

// Base of the filters that deal with board actions.
class ActionFilter : public BaseFilter {
public:
    explicit ActionFilter(const JsonData& config) : BaseFilter(config) {}
};

// Kept so that configurations naming "loaclActionFilter" still build; it ends processing.
class LoaclActionFilter : public ActionFilter {
public:
    explicit LoaclActionFilter(const JsonData& config) : ActionFilter(config) {}

    bool process(BaseData*) override { return false; }
    int inputType() const override { return kDataJson; }
    int outputType() const override { return kDataJson; }
};

}  // namespace VLCore
