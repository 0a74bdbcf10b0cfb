#include "networking/reply_body.h"

#include <cstring>

namespace mardusk::whiteboard::networking {
namespace {

// libcurl tells of bytes past the declared length only in this note, then drops them.
constexpr const char* kSurplusNote = "Excess found";

}  // namespace

reply_body::reply_body(uint64_t limit) : m_limit(limit) {}

reply_body::reply_body(uint64_t limit, FILE* file) : m_limit(limit), m_file(file) {}

void reply_body::attach(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // A declared length past the limit is refused before any byte of the body is taken.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limit));
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watch);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
}

bool reply_body::refused(CURLcode code) const {
    return m_overLimit || m_surplus || code == CURLE_FILESIZE_EXCEEDED;
}

std::string reply_body::failure(CURLcode code) const {
    if (m_overLimit || code == CURLE_FILESIZE_EXCEEDED)
        return "reply body over " + std::to_string(m_limit) + " bytes";
    if (m_surplus) return "reply body longer than its Content-Length";
    return code == CURLE_OK ? std::string() : curl_easy_strerror(code);
}

size_t reply_body::write(char* data, size_t size, size_t count, void* target) {
    auto& body = *static_cast<reply_body*>(target);
    const size_t bytes = size * count;
    if (bytes > body.m_limit - body.m_size) {
        // Anything but the count handed over makes libcurl fail the transfer.
        body.m_overLimit = true;
        return 0;
    }
    body.m_size += bytes;
    if (!body.m_file) {
        body.m_text.append(data, bytes);
        return bytes;
    }
    // Each block reaches the disk at once, so a partial download keeps what arrived. A short
    // write fails the transfer.
    const size_t written = std::fwrite(data, 1, bytes, body.m_file);
    std::fflush(body.m_file);
    return written;
}

int reply_body::watch(CURL*, curl_infotype type, char* data, size_t size, void* target) {
    auto& body = *static_cast<reply_body*>(target);
    const size_t noteLength = std::strlen(kSurplusNote);
    if (type == CURLINFO_TEXT && size >= noteLength &&
        std::memcmp(data, kSurplusNote, noteLength) == 0)
        body.m_surplus = true;
    return 0;
}

}  // namespace mardusk::whiteboard::networking
