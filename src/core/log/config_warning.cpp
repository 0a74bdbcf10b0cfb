/*
 * Formats a printf-style warning and logs it through a default-configured logger, a function-local
 * static built on the first call and initialised once even when threads race to it.
 */
#include "core/log/config_warning.h"

#include "core/log/logger.h"
#include "core/number_text.h"

#include <cstdarg>

namespace VLCore::Log {

bool configWarning(const char* format, ...) {
    static Logger* const logger = [] {
        auto* defaultLogger = new Logger();  // never destroyed: usable during static teardown
        defaultLogger->configureDefault();
        return defaultLogger;
    }();
    va_list args;
    va_start(args, format);
    const std::string text = formatTextV(format, args);
    va_end(args);
    return logger->log(kLevelWarning, text);
}

}  // namespace VLCore::Log
