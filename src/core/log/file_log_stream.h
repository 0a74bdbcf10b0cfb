#pragma once

#include "core/log/base_log_stream.h"

#include <fstream>
#include <mutex>
#include <string>

namespace VLCore::Log {

// A log file in the engine's cache folder, emptied when configured. Entries are buffered, not
// flushed one by one: they reach the disk when the buffer fills or the stream closes.
class FileLogStream : public BaseLogStream {
public:
    ~FileLogStream() override;

    bool configure(const JsonData& entry) override;
    bool configureDefault() override { return true; }
    bool write(const int& level, const std::string& text) override;
    bool close() override;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::ofstream m_file;
    std::mutex m_lock;
};

}  // namespace VLCore::Log
