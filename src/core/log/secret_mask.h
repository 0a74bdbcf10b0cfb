#pragma once

#include <string>

namespace VLCore::Log {

// Session ids, tokens and keys never reach a log in full: all but the last 4 characters are
// replaced by '*'.
std::string maskSecret(const std::string& secret);

}  // namespace VLCore::Log
