#pragma once

#include <string>

namespace VLCore {
class JsonData;
}

namespace VLCore::Log {

enum LogLevel { kLevelInfo = 1, kLevelWarning = 2, kLevelError = 3 };

// One output of a logger. A write answering false ends the logger's fan-out at this stream.
class BaseLogStream {
public:
    virtual ~BaseLogStream() = default;
    virtual bool configure(const JsonData& entry) = 0;
    virtual bool configureDefault() = 0;
    virtual bool write(const int& level, const std::string& text) = 0;
    virtual bool close() = 0;
};

}  // namespace VLCore::Log
