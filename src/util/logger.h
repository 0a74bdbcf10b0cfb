#pragma once

#include <QString>

#include <memory>

namespace spdlog {
class logger;
}

namespace mardusk::velorin::util {

// A component's logger. Every component writes into one daily file "log_<date>" in the logs
// folder, each line carrying the component's name; debug lines are written only when
// "verbosity" is set in "velorin.json".
class logger {
public:
    static std::shared_ptr<logger> make(const QString& name);
    // Ends the program with a fatal error when the log file cannot be opened.
    explicit logger(const QString& name);

    void debug(const QString& text);
    // Whether debug lines are written: a caller whose line is costly to make asks first.
    bool debug_enabled() const;
    void info(const QString& text);
    void warn(const QString& text);

private:
    std::shared_ptr<spdlog::logger> m_logger;
};

// The last 4 characters of a secret such as a session id, for log lines.
QString masked(const QString& secret);
// A JSON text as it may be logged: session ids masked, passwords left out; a text that is not a
// JSON object, or is longer than a few kilobytes, shows only its length.
QString loggable_json(const QString& text);

}  // namespace mardusk::velorin::util
