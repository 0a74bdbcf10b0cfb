#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace mardusk::whiteboard::networking {

// Where a libcurl transfer puts the reply body, held in memory or written block by block to a
// file, and what it accepts of it: at most a limit of bytes, whatever the server declares or
// sends, and never more than the declared Content-Length (libcurl drops such a surplus without
// failing the transfer). A body shorter than declared fails in libcurl itself.
class reply_body {
public:
    // Held in memory.
    explicit reply_body(uint64_t limit);
    // Written to the file, which must outlive the transfer.
    reply_body(uint64_t limit, FILE* file);
    reply_body(const reply_body&) = delete;
    reply_body& operator=(const reply_body&) = delete;

    // Points the handle's body, its size limit and its diagnostics here; the body must outlive
    // the transfer.
    void attach(CURL* curl);

    // Why the transfer failed, "" when it did not: the body's own refusals first, then libcurl's
    // code.
    std::string failure(CURLcode code) const;
    // Whether the body broke its bounds: what arrived is not the reply and is not to be kept.
    bool refused(CURLcode code) const;

    const std::string& text() const { return m_text; }
    std::string& text() { return m_text; }
    uint64_t size() const { return m_size; }

private:
    static size_t write(char* data, size_t size, size_t count, void* body);
    static int watch(CURL* curl, curl_infotype type, char* data, size_t size, void* body);

    uint64_t m_limit;
    FILE* m_file = nullptr;
    std::string m_text;
    uint64_t m_size = 0;
    bool m_overLimit = false;
    bool m_surplus = false;
};

}  // namespace mardusk::whiteboard::networking
