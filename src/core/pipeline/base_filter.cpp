/*
 * Carries a datum down a chain by nested calls: each filter's process calls the next one's inside
 * a try block. An exception is therefore caught by the filter before the one that raised it, and
 * the earlier filters see only false. What the first filter raises before it forwards has no such
 * guard and reaches the caller.
 */
#include "core/pipeline/base_filter.h"

#include "core/json_data.h"
#include "io/velorin_service.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace VLCore {
namespace {

// The readable name of a type, as the logs of the other platforms show it.
std::string typeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates the buffer and the caller must free it; on failure it is null, which
    // free accepts.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::shared_ptr<Log::Logger> fileLogger() {
    const auto logService = VLIO::VelorinService::instance().getLogService();
    return logService ? logService->getLogger("file") : nullptr;
}

}  // namespace

BaseFilter::BaseFilter(const JsonData& config) : m_name(config.getString("name")) {}

bool BaseFilter::process(BaseData* data) {
    // The logger is looked up only to write: every received message passes several filters.
    try {
        if (m_next) {
            // Asked again on every pass because linkNext can set a link that accepts never saw.
            if (accepts(m_next)) return m_next->process(data);
            if (const auto logger = fileLogger()) {
                logger->error("%s%s%s\n", typeName(typeid(BaseFilter*)).c_str(),
                              ": output is not compatible with ",
                              typeName(typeid(std::shared_ptr<BaseFilter>)).c_str());
            }
            return false;
        }
        if (const auto logger = fileLogger()) {
            logger->info("%s%s\n", typeName(typeid(BaseFilter*)).c_str(),
                         ": no more filter to be processed.");
        }
        // Reaching the end of the chain counts as success, so a last filter that forwards by
        // default returns true.
        return true;
    } catch (const std::bad_cast& error) {
        if (const auto logger = fileLogger())
            logger->warning("%s\n", error.what() ? error.what() : "Unknown exception");
    } catch (const nlohmann::json::parse_error& error) {
        if (const auto logger = fileLogger())
            logger->warning("%s\n", error.what() ? error.what() : "Unknown exception");
    }
    return false;
}

bool BaseFilter::accepts(const std::shared_ptr<BaseFilter>& next) {
    if (!next) return false;
    // For example, a filter giving kDataJson (2) may precede one taking 2 or kDataAny (6), but not
    // one taking kDataString (1).
    return next->inputType() == kDataAny || outputType() == kDataAny ||
           next->inputType() == outputType();
}

bool BaseFilter::acceptsExactly(const std::shared_ptr<BaseFilter>& next) const {
    return next && next->inputType() == outputType();
}

bool BaseFilter::setNext(std::shared_ptr<BaseFilter> next) {
    if (!accepts(next)) return false;
    m_next = std::move(next);
    return true;
}

}  // namespace VLCore
