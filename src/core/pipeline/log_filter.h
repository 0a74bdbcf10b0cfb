#pragma once

#include "core/pipeline/base_filter.h"
#include "core/log/logger.h"

namespace VLCore {

// Writes every datum's text to the logger named by "output" and passes the datum on unchanged.
// It takes and gives any kind, so it can stand anywhere, also before the action detector.
class LogFilter : public BaseFilter {
public:
    // "output" names the logger; an unknown name gives the "default" logger.
    explicit LogFilter(const JsonData& config);

    bool process(BaseData* data) override;
    bool accepts(const std::shared_ptr<BaseFilter>&) override { return true; }
    int inputType() const override { return kDataAny; }
    int outputType() const override { return kDataAny; }

private:
    std::shared_ptr<Log::Logger> m_logger;
};

}  // namespace VLCore
