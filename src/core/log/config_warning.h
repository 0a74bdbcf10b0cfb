#pragma once

namespace VLCore::Log {

// Reports a problem with the engine's own configuration on the console, through a logger set up
// with the default streams; usable before any configured logger exists.
bool configWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace VLCore::Log
