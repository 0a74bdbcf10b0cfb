#pragma once

#include "core/pipeline/base_filter.h"

namespace VLCore {

// Parses the text of a StringData (a leading UTF-8 byte order mark skipped) and forwards the
// value as a JsonData. A datum of another kind raises std::bad_cast, text that is not JSON the
// library's parse error; the filter before this one turns either into false.
class JsonFilter : public BaseFilter {
public:
    explicit JsonFilter(const JsonData& config) : BaseFilter(config) {}

    bool process(BaseData* data) override;
    bool accepts(const std::shared_ptr<BaseFilter>& next) override { return acceptsExactly(next); }
    int inputType() const override { return kDataString; }
    int outputType() const override { return kDataJson; }
};

}  // namespace VLCore
