#pragma once

#include "core/pipeline/base_filter.h"

namespace VLCore {

// Filters that configurations may name but that do no work: each ends processing with false.

class AsyncBufferFilter : public BaseFilter {
public:
    explicit AsyncBufferFilter(const JsonData& config) : BaseFilter(config) {}

    bool process(BaseData*) override { return false; }
    int inputType() const override { return kDataJson; }
    int outputType() const override { return kDataString; }
};

class TouchEventFilter : public BaseFilter {
public:
    explicit TouchEventFilter(const JsonData& config) : BaseFilter(config) {}

    bool process(BaseData*) override { return false; }
    int inputType() const override { return kDataJson; }
    int outputType() const override { return kDataNone; }
};

}  // namespace VLCore
