#pragma once

#include "core/log/base_log_stream.h"
#include "core/log/log_gate.h"

#include <cstdarg>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace VLCore {
class JsonData;
}

namespace VLCore::Log {

// A named engine logger: a threshold and an ordered list of streams. Built once on the thread
// that initialises the engine, then used from every thread; the streams serialise their writes.
class Logger {
public:
    virtual ~Logger() = default;

    void setLevel(int level) { m_level = level; }
    int level() const { return m_level; }
    // Whether a message of the level passes the threshold: callers whose text is costly to make
    // ask first.
    bool passes(int level) const { return level >= m_level; }

    // Builds the streams from the "OutPut" value: an array of stream entries (an object's member
    // values count in name order; null means no streams).
    void configure(const JsonData& output);
    // Threshold 2, then console, path-less file and network streams: only the console writes.
    void configureDefault();

    // Writes to the streams in order until one answers false.
    bool log(const int& level, const std::string& text);

    bool info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A warning of something received and refused, which its sender can repeat without end:
    // bounded per kind by a LogGate.
    bool rejected(const char* kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

    size_t streamCount() const { return m_streams.size(); }

private:
    bool logFormatted(int level, const char* format, va_list args);

    int m_level = 0;
    std::list<std::shared_ptr<BaseLogStream>> m_streams;
    std::mutex m_gatesLock;
    std::map<std::string, LogGate> m_gates;
};

}  // namespace VLCore::Log
