#pragma once

#include "core/pipeline/base_chain.h"

namespace VLCore {

class JsonData;

// A chain built from a JSON array of {"filterName", "FilterContent"} entries.
class ConfigurableChain : public BaseChain {
public:
    // Adds the filter when the last filter accepts it (or the chain is empty).
    bool append(std::shared_ptr<BaseFilter> filter) override;
    std::shared_ptr<BaseFilter> first() override;
    std::shared_ptr<BaseFilter> last() override;
    bool flag() override { return false; }

    // False for a configuration without entries or when a filter cannot follow the last one (the
    // filters appended so far stay). Unknown kinds are skipped. JSON type errors of an entry
    // (a missing "filterName", "FilterContent" or "name") reach the caller.
    virtual bool configure(const JsonData& config);
};

}  // namespace VLCore
