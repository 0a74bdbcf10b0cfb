/*
 * Appends records of local time, level tag and text to a file in the cache folder, moving a full
 * file aside as ".old". write() depends on the path and open file that configure() sets up. One
 * mutex covers the path, the stream and the byte count, which keeps records from different threads
 * whole.
 */
#include "core/log/file_log_stream.h"

#include "core/file_path.h"
#include "core/json_data.h"
#include "core/log/config_warning.h"
#include "io/velorin_service.h"

#include <cstdio>
#include <ctime>

namespace VLCore::Log {
namespace {

const char* levelTag(int level) {
    switch (level) {
        case kLevelInfo:
            return " -I: ";
        case kLevelWarning:
            return " -W: ";
        case kLevelError:
            return " -E: ";
        default:
            // A null tag makes write() skip the record.
            return nullptr;
    }
}

// The C library's asctime text of the local time, with its line end.
std::string localTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64] = {};
    return asctime_r(&local, buffer) ? std::string(buffer) : std::string();
}

}  // namespace

FileLogStream::~FileLogStream() {
    close();
}

bool FileLogStream::configure(const JsonData& entry) {
    const std::string fileName = entry.getString("FileName");
    if (fileName.empty()) return false;

    std::string path = joinPath(VLIO::VelorinService::instance().getConfig("CacheDir"), fileName);
    // Appended as it stands, so it brings its own dot: "engine" and ".log" give "engine.log". An
    // empty one only warns.
    const std::string format = entry.getString("FileFormat");
    if (format.empty())
        configWarning("%s\n", "File Warning");
    else
        path += format;

    std::lock_guard<std::mutex> guard(m_lock);
    m_path = path;
    if (m_file.is_open()) return false;
    m_file.open(m_path, std::ios::out | std::ios::trunc | std::ios::binary);
    m_written = 0;
    return m_file.is_open();
}

// Runs with m_lock already held by write(); locking again here would deadlock. The previous ".old"
// is removed first because rename() onto an existing file does not succeed on every platform.
void FileLogStream::rotate() {
    m_file.close();
    const std::string older = m_path + ".old";
    std::remove(older.c_str());
    std::rename(m_path.c_str(), older.c_str());
    m_file.open(m_path, std::ios::out | std::ios::trunc | std::ios::binary);
    m_written = 0;
}

bool FileLogStream::write(const int& level, const std::string& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (text.empty() || m_path.empty()) return false;
    const char* tag = levelTag(level);
    // True lets the logger go on to its other streams although nothing was written here.
    if (tag == nullptr || !m_file.is_open()) return true;
    const std::string time = localTimeText();
    const size_t bytes = time.size() + std::char_traits<char>::length(tag) + text.size();
    // With a limit of 1000 and 950 written, 50 more bytes still fit and 51 rotate. An empty file
    // takes a record of any size, since rotating would gain no room.
    if (m_written > 0 && m_written + bytes > m_maxBytes) {
        rotate();
        if (!m_file.is_open()) return true;
    }
    m_file << time << tag << text;
    m_written += bytes;
    return true;
}

bool FileLogStream::close() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file.is_open()) m_file.close();
    return true;
}

}  // namespace VLCore::Log
