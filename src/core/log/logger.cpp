/*
 * Carries a message from a threshold check through formatting to an ordered chain of streams,
 * where the first refusal ends the trip. The printf-style calls share one path, while refused
 * input passes a per-kind gate before any text is made.
 */
#include "core/log/logger.h"

#include "core/json_data.h"
#include "core/log/config_warning.h"
#include "core/log/console_log_stream.h"
#include "core/log/file_log_stream.h"
#include "core/log/network_log_stream.h"
#include "core/number_text.h"

namespace VLCore::Log {
namespace {

std::shared_ptr<BaseLogStream> makeStream(const std::string& type) {
    if (type == "console") return std::make_shared<ConsoleLogStream>();
    if (type == "file") return std::make_shared<FileLogStream>();
    if (type == "network") return std::make_shared<NetworkLogStream>();
    return nullptr;
}

}  // namespace

void Logger::configure(const JsonData& output) {
    // The JSON library iterates a lone scalar as one element, so without this check a plain string
    // would be taken for a stream entry.
    if (!output.value().is_array() && !output.value().is_object()) return;
    for (const auto& entry : output.value()) {
        JsonData config(entry);
        const std::string type = config.getString("type");
        auto stream = makeStream(type);
        if (!stream) {
            configWarning("Unknown log stream type:%s\n", type.c_str());
            continue;
        }
        // A stream that did not become ready still takes its place in the fan-out.
        stream->configure(config);
        m_streams.push_back(std::move(stream));
    }
}

void Logger::configureDefault() {
    m_level = kLevelWarning;
    m_streams.clear();
    // Order matters, since log() stops at the first false: the network stream refuses each write,
    // so placed first it would silence the console.
    for (auto stream : {makeStream("console"), makeStream("file"), makeStream("network")}) {
        stream->configureDefault();
        m_streams.push_back(std::move(stream));
    }
}

bool Logger::log(const int& level, const std::string& text) {
    if (!passes(level)) return false;
    for (const auto& stream : m_streams)
        if (!stream->write(level, text)) return false;
    return true;
}

bool Logger::logFormatted(int level, const char* format, va_list args) {
    // Tested before formatting, so a message below the threshold costs no text; log() tests again
    // for its direct callers.
    if (!passes(level)) return false;
    return log(level, formatTextV(format, args));
}

bool Logger::info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool written = logFormatted(kLevelInfo, format, args);
    va_end(args);
    return written;
}

bool Logger::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool written = logFormatted(kLevelWarning, format, args);
    va_end(args);
    return written;
}

bool Logger::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool written = logFormatted(kLevelError, format, args);
    va_end(args);
    return written;
}

bool Logger::rejected(const char* kind, const char* format, ...) {
    // Comes before the gate, so messages below the threshold use up none of the kind's burst and
    // are not counted as left out.
    if (!passes(kLevelWarning)) return false;
    std::optional<std::string> note;
    {
        // The lock covers the map, where operator[] makes a kind's gate on first use. It is
        // released before the slower formatting and writing.
        std::lock_guard<std::mutex> guard(m_gatesLock);
        note = m_gates[kind].admit();
    }
    if (!note) return false;
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(format, args);
    va_end(args);
    if (!note->empty()) {
        // The note goes inside the line: "bad id\n" with 5 left out becomes "bad id (5 more like
        // it not logged)\n".
        const bool newline = !text.empty() && text.back() == '\n';
        if (newline) text.pop_back();
        text += *note;
        if (newline) text += '\n';
    }
    return log(kLevelWarning, text);
}

}  // namespace VLCore::Log
