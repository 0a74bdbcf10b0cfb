#pragma once

#include "core/log/base_log_stream.h"

#include <mutex>
#include <string>

namespace VLCore::Log {

// Writes "<seconds since 1970> : <text>" to the Qt debug output.
class ConsoleLogStream : public BaseLogStream {
public:
    bool configure(const JsonData& entry) override;
    bool configureDefault() override;
    bool write(const int& level, const std::string& text) override;
    bool close() override { return true; }

private:
    // Kept from the configuration; the output does not use them.
    std::string m_headHint;
    std::string m_tailHint;
    std::mutex m_lock;
};

}  // namespace VLCore::Log
