#include "networking/transfer_client.h"

#include "io/velorin_service.h"
#include "networking/reply_body.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

namespace mardusk::whiteboard::networking {

const char* const kTransferFailureText =
    "\n                {\n                    \"state\": 0\n                }\n            ";

namespace {

// Redirects stay on http and https and end after a few hops.
constexpr long kMaxRedirects = 5;
constexpr const char* kAllowedProtocols = "http,https";

using easy_handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// libcurl's process-wide initialisation, made once by the first client and undone at exit.
class curl_environment {
public:
    static curl_environment& instance() {
        static curl_environment environment;
        return environment;
    }

private:
    curl_environment() {
        const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
        if (code != CURLE_OK) {
            std::cerr << "curl_global_init failed: " << curl_easy_strerror(code) << std::endl;
            return;
        }
        std::atexit(curl_global_cleanup);
    }
};

// What a transfer's progress function looks after: the caller's progress and, once an upload's
// request is sent, the time its reply may take.
struct transfer_watch {
    const progress_callback* progress = nullptr;
    // Zero: the reply has no time of its own.
    std::chrono::milliseconds replyTime{0};
    std::optional<std::chrono::steady_clock::time_point> replyStart;
    bool replyLate = false;
};

// Ends a transfer whose reply outlasts its time; reports the download counts once the reply
// flows, the upload counts before.
int watchTransfer(void* data, curl_off_t downloadTotal, curl_off_t downloaded,
                  curl_off_t uploadTotal, curl_off_t uploaded) {
    auto& watch = *static_cast<transfer_watch*>(data);
    if (watch.replyTime.count() > 0) {
        const auto now = std::chrono::steady_clock::now();
        const bool requestSent = uploadTotal > 0 && uploaded >= uploadTotal;
        if (!watch.replyStart && (requestSent || downloaded > 0)) watch.replyStart = now;
        if (watch.replyStart && now - *watch.replyStart > watch.replyTime) {
            watch.replyLate = true;
            return 1;
        }
    }
    if (!watch.progress || !*watch.progress) return 0;
    bool cancel = false;
    if (downloadTotal != 0 || downloaded != 0)
        (*watch.progress)(static_cast<uint64_t>(downloadTotal), static_cast<uint64_t>(downloaded),
                          cancel);
    else if (uploadTotal != 0 || uploaded != 0)
        (*watch.progress)(static_cast<uint64_t>(uploadTotal), static_cast<uint64_t>(uploaded),
                          cancel);
    return cancel ? 1 : 0;
}

// Adds the configured CA file to the system store libcurl already loaded.
CURLcode addConfiguredCa(CURL*, void* sslContext, void* caFile) {
    const auto* path = static_cast<const std::string*>(caFile);
    if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslContext), path->c_str(), nullptr) !=
        1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

void applyProxy(CURL* handle) {
    const auto proxy = VLIO::VelorinService::instance().getServerInfo();
    if (!proxy) {
        // An empty text also keeps libcurl from taking a proxy from the environment.
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        return;
    }
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy->host.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXYPORT, std::strtol(proxy->port.c_str(), nullptr, 10));
    curl_easy_setopt(handle, CURLOPT_PROXYTYPE,
                     proxy->protocol == VLIO::kProtocolSocks5 ? CURLPROXY_SOCKS5 : CURLPROXY_HTTP);
}

// What every request gets: verified TLS, http and https only (redirects too), a bounded
// connect and the current proxy. caFile must outlive the request.
void applyCommonOptions(CURL* curl, const std::string& caFile, const transfer_limits& limits) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addConfiguredCa);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &caFile);
    }
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    applyProxy(curl);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
}

// File transfers: no overall limit, but a stall ends them; the watch (progress, reply time) is
// told as they go. The watch must outlive the transfer.
void applyTransferOptions(CURL* curl, const transfer_limits& limits, transfer_watch& watch) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(limits.low_speed_window.count()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchTransfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
}

void reportFailure(const std::string& reason) {
    std::cerr << "curl_easy_perform() failed: " << reason << std::endl;
}

// 0 for success and cancellation, -1 for any other outcome, each reported on stderr.
int transferResult(CURLcode code, const reply_body& body, const transfer_watch& watch) {
    if (watch.replyLate) {
        reportFailure("no complete reply within " + std::to_string(watch.replyTime.count()) +
                      " ms of the request");
        return -1;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        std::cerr << "curl_easy_perform() canceled: " << curl_easy_strerror(code) << std::endl;
        return 0;
    }
    const std::string failure = body.failure(code);
    if (failure.empty()) return 0;
    reportFailure(failure);
    return -1;
}

// Settings are read per request: they are part of the configuration, which may change.
std::string caFileSetting() {
    return VLIO::VelorinService::instance().getConfig("TlsCaFile");
}

uint64_t downloadLimitSetting() {
    const std::string text = VLIO::VelorinService::instance().getConfig("MaxDownloadBytes");
    char* end = nullptr;
    const unsigned long long limit = std::strtoull(text.c_str(), &end, 10);
    const bool valid = !text.empty() && *end == '\0' && text[0] != '-' && limit > 0;
    return valid ? limit : transfer_client::kDefaultDownloadLimit;
}

}  // namespace

transfer_client::transfer_client(transfer_limits limits) : m_limits(limits) {
    curl_environment::instance();
}

void transfer_client::set_completion_handler(completion_callback handler) {
    m_completion = std::move(handler);
}

std::string transfer_client::get_string(const std::string& url) {
    return perform_text_request(url, nullptr);
}

std::string transfer_client::post_string(const std::string& url, const std::string& body) {
    return perform_text_request(url, &body);
}

std::string transfer_client::perform_text_request(const std::string& url, const std::string* body) {
    easy_handle handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) return kTransferFailureText;
    CURL* curl = handle.get();
    const std::string caFile = caFileSetting();
    applyCommonOptions(curl, caFile, m_limits);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.total.count()));

    reply_body reply(m_limits.reply_bytes);
    reply.attach(curl);
    if (body)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    else
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());

    const std::string failure = reply.failure(curl_easy_perform(curl));
    if (!failure.empty()) {
        reportFailure(failure);
        return kTransferFailureText;
    }
    // The body is read as a C text: a NUL byte ends it.
    return std::string(reply.text().c_str());
}

int transfer_client::download_file(const std::string& url, const std::string& path,
                                   const progress_callback& progress, uint64_t expected_size) {
    easy_handle handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) return -1;
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        std::cerr << "cannot write " << path << std::endl;
        return -1;
    }
    CURL* curl = handle.get();
    const std::string caFile = caFileSetting();
    applyCommonOptions(curl, caFile, m_limits);
    transfer_watch watch;
    watch.progress = &progress;
    applyTransferOptions(curl, m_limits, watch);
    // An error page is not the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    const uint64_t configured = downloadLimitSetting();
    reply_body body(expected_size > 0 ? std::min(expected_size, configured) : configured,
                    file.get());
    body.attach(curl);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());

    const CURLcode code = curl_easy_perform(curl);
    file.reset();
    // Bytes past the size the file may have are not the file either.
    if (code == CURLE_ABORTED_BY_CALLBACK || body.refused(code)) std::remove(path.c_str());
    return transferResult(code, body, watch);
}

int transfer_client::upload(const std::string& url, const std::vector<http_mime_part>& parts,
                            const progress_callback& progress, std::string& reply) {
    reply.clear();
    easy_handle handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) return -1;
    CURL* curl = handle.get();
    const std::string caFile = caFileSetting();
    applyCommonOptions(curl, caFile, m_limits);
    // Sending a large file may take long, bounded by the low-speed rule; the reply that follows
    // gets the time of a text request.
    transfer_watch watch;
    watch.progress = &progress;
    watch.replyTime = m_limits.total;
    applyTransferOptions(curl, m_limits, watch);
    reply_body body(m_limits.reply_bytes);
    body.attach(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());

    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl),
                                                               curl_mime_free);
    for (const http_mime_part& part : parts) {
        curl_mimepart* field = curl_mime_addpart(mime.get());
        curl_mime_name(field, part.name.c_str());
        if (part.is_file) {
            // Streamed from the file as the body is sent.
            curl_mime_filedata(field, part.data.c_str());
            curl_mime_filename(field, part.file_name.c_str());
        } else {
            curl_mime_data(field, part.data.c_str(), CURL_ZERO_TERMINATED);
        }
        if (part.headers.empty()) continue;
        curl_slist* headers = nullptr;
        for (const std::string& line : part.headers)
            headers = curl_slist_append(headers, line.c_str());
        curl_mime_headers(field, headers, 1);
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    const CURLcode code = curl_easy_perform(curl);
    reply = std::move(body.text());
    return transferResult(code, body, watch);
}

int transfer_client::upload_string(const std::string& url, const std::vector<http_mime_part>& parts,
                                   const progress_callback& progress, std::string& reply) {
    std::string received;
    const int result = upload(url, parts, progress, received);
    if (result == 0) reply = std::move(received);
    return result;
}

void transfer_client::download_file_async(const std::string& url, const std::string& path,
                                          progress_callback progress, void* tag,
                                          uint64_t expected_size) {
    std::thread([this, url, path, progress = std::move(progress), tag, expected_size] {
        xfer_result result;
        result.tag = tag;
        result.is_download = true;
        result.code = download_file(url, path, progress, expected_size);
        result.file_path = path;
        if (m_completion) m_completion(result);
    }).detach();
}

void transfer_client::upload_async(const std::string& url, std::vector<http_mime_part> parts,
                                   progress_callback progress, void* tag) {
    std::thread([this, url, parts = std::move(parts), progress = std::move(progress), tag] {
        std::string reply;
        xfer_result result;
        result.tag = tag;
        result.code = upload(url, parts, progress, reply);
        for (const http_mime_part& part : parts) {
            if (!part.is_file) continue;
            result.file_path = part.data;
            break;
        }
        result.data = reply.c_str();
        result.size = reply.size();
        if (m_completion) m_completion(result);
    }).detach();
}

}  // namespace mardusk::whiteboard::networking
