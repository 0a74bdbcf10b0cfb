#include "networking/transfer_client.h"

#include "io/velorin_service.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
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
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        std::cout << info->version << " (" << info->host << ") "
                  << (info->ssl_version ? info->ssl_version : "") << std::endl;
        std::atexit(curl_global_cleanup);
    }
};

size_t appendReply(char* data, size_t size, size_t count, void* userData) {
    static_cast<std::string*>(userData)->append(data, size * count);
    return size * count;
}

// Each block reaches the disk at once, so a partial download keeps what arrived. A short write
// makes libcurl fail the transfer.
size_t writeFileBlock(char* data, size_t size, size_t count, void* file) {
    auto* stream = static_cast<FILE*>(file);
    const size_t written = std::fwrite(data, 1, size * count, stream);
    std::fflush(stream);
    return written;
}

// Reports the download counts once the reply flows, the upload counts before.
int reportProgress(void* callback, curl_off_t downloadTotal, curl_off_t downloaded,
                   curl_off_t uploadTotal, curl_off_t uploaded) {
    const auto& progress = *static_cast<const progress_callback*>(callback);
    bool cancel = false;
    if (downloadTotal != 0 || downloaded != 0)
        progress(static_cast<uint64_t>(downloadTotal), static_cast<uint64_t>(downloaded), cancel);
    else if (uploadTotal != 0 || uploaded != 0)
        progress(static_cast<uint64_t>(uploadTotal), static_cast<uint64_t>(uploaded), cancel);
    return cancel ? 1 : 0;
}

// Adds the configured CA file to the system store libcurl already loaded.
CURLcode addConfiguredCa(CURL*, void* sslContext, void* caFile) {
    const auto* path = static_cast<const std::string*>(caFile);
    if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslContext), path->c_str(),
                                      nullptr) != 1)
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
    curl_easy_setopt(handle, CURLOPT_PROXYTYPE, proxy->protocol == VLIO::kProtocolSocks5
                                                    ? CURLPROXY_SOCKS5
                                                    : CURLPROXY_HTTP);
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

// File transfers: no overall limit, but a stall ends them; progress when asked for.
void applyTransferOptions(CURL* curl, const transfer_limits& limits,
                          const progress_callback& progress) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(limits.low_speed_window.count()));
    if (!progress) return;
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
}

// 0 for success and cancellation, -1 for any other outcome, each reported on stderr.
int transferResult(CURLcode code) {
    if (code == CURLE_OK) return 0;
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        std::cerr << "curl_easy_perform() canceled: " << curl_easy_strerror(code) << std::endl;
        return 0;
    }
    std::cerr << "curl_easy_perform() failed: " << curl_easy_strerror(code) << std::endl;
    return -1;
}

std::string caFileSetting() {
    // Read per request: it is part of the configuration, which may change.
    return VLIO::VelorinService::instance().getConfig("TlsCaFile");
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

std::string transfer_client::perform_text_request(const std::string& url,
                                                  const std::string* body) {
    easy_handle handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) return kTransferFailureText;
    CURL* curl = handle.get();
    const std::string caFile = caFileSetting();
    applyCommonOptions(curl, caFile, m_limits);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.total.count()));

    std::string reply;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    if (body)
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    else
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        std::cerr << "curl_easy_perform() failed: " << curl_easy_strerror(code) << std::endl;
        return kTransferFailureText;
    }
    // The body is read as a C text: a NUL byte ends it.
    return std::string(reply.c_str());
}

int transfer_client::download_file(const std::string& url, const std::string& path,
                                   const progress_callback& progress) {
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
    applyTransferOptions(curl, m_limits, progress);
    // An error page is not the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFileBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file.get());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());

    const CURLcode code = curl_easy_perform(curl);
    file.reset();
    if (code == CURLE_ABORTED_BY_CALLBACK) std::remove(path.c_str());
    return transferResult(code);
}

int transfer_client::upload(const std::string& url, const std::vector<http_mime_part>& parts,
                            const progress_callback& progress, std::string& reply) {
    reply.clear();
    easy_handle handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) return -1;
    CURL* curl = handle.get();
    const std::string caFile = caFileSetting();
    applyCommonOptions(curl, caFile, m_limits);
    applyTransferOptions(curl, m_limits, progress);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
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
        for (const std::string& line : part.headers) headers = curl_slist_append(headers, line.c_str());
        curl_mime_headers(field, headers, 1);
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    return transferResult(curl_easy_perform(curl));
}

int transfer_client::upload_string(const std::string& url, const std::vector<http_mime_part>& parts,
                                   const progress_callback& progress, std::string& reply) {
    std::string received;
    const int result = upload(url, parts, progress, received);
    if (result == 0) reply = std::move(received);
    return result;
}

void transfer_client::download_file_async(const std::string& url, const std::string& path,
                                          progress_callback progress, void* tag) {
    std::thread([this, url, path, progress = std::move(progress), tag] {
        xfer_result result;
        result.tag = tag;
        result.is_download = true;
        result.code = download_file(url, path, progress);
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
