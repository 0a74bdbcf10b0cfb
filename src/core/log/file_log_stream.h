#pragma once

#include "core/log/base_log_stream.h"

#include <fstream>
#include <mutex>
#include <string>

namespace VLCore::Log {

// A log file in the engine's cache folder, emptied when configured. Entries are buffered, not
// flushed one by one: they reach the disk when the buffer fills or the stream closes. A file
// that reaches its bound becomes the one older file (its path with ".old"), replacing the
// previous one, and a new file begins: a long run or a flood takes at most twice the bound.
class FileLogStream : public BaseLogStream {
public:
    static constexpr size_t kMaxFileBytes = 32u << 20;

    explicit FileLogStream(size_t maxFileBytes = kMaxFileBytes) : m_maxBytes(maxFileBytes) {}
    ~FileLogStream() override;

    bool configure(const JsonData& entry) override;
    bool configureDefault() override { return true; }
    bool write(const int& level, const std::string& text) override;
    bool close() override;

    const std::string& path() const { return m_path; }

private:
    // Called with the lock held.
    void rotate();

    const size_t m_maxBytes;
    size_t m_written = 0;
    std::string m_path;
    std::ofstream m_file;
    std::mutex m_lock;
};

}  // namespace VLCore::Log
