#include "core/pipeline/log_filter.h"

#include "core/json_data.h"
#include "io/velorin_service.h"

namespace VLCore {

LogFilter::LogFilter(const JsonData& config) : BaseFilter(config) {
    const std::string output = config.getString("output");
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger(output);
}

bool LogFilter::process(BaseData* data) {
    // Touch input passes here for every sample: its text is made only when it will be written.
    if (m_logger && data && m_logger->passes(Log::kLevelInfo))
        m_logger->info("%s\r\n", data->toString().c_str());
    return BaseFilter::process(data);
}

}  // namespace VLCore
