#pragma once

#include <string>

namespace VLCore::Log {

// Session ids, tokens and keys never reach a log in full: all but the last 4 characters are
// replaced by '*'.
std::string maskSecret(const std::string& secret);

// Masks the value of every "sessionId" in a URL, a form text or a JSON text (sessionId=...
// up to the next '&', blank or quote; "sessionId":"..." up to its closing quote).
std::string maskSessionIds(const std::string& text);

}  // namespace VLCore::Log
