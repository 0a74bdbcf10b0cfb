#include "networking/transfer_client.h"

#include "io/velorin_service.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace mardusk::whiteboard::networking {

const char* const kTransferFailureText =
    "\n                {\n                    \"state\": 0\n                }\n            ";

namespace {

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

}  // namespace

transfer_client::transfer_client(transfer_limits limits) : m_limits(limits) {
    curl_environment::instance();
}

std::string transfer_client::get_string(const std::string& url) {
    return perform_text_request(url, nullptr);
}

std::string transfer_client::post_string(const std::string& url, const std::string& body) {
    return perform_text_request(url, &body);
}

std::string transfer_client::perform_text_request(const std::string& url,
                                                  const std::string* body) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                               curl_easy_cleanup);
    if (!handle) return kTransferFailureText;
    CURL* curl = handle.get();
    // The CA file is read per request: it is part of the configuration, which may change.
    const std::string caFile = VLIO::VelorinService::instance().getConfig("TlsCaFile");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addConfiguredCa);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &caFile);
    }
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    applyProxy(curl);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connect.count()));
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

}  // namespace mardusk::whiteboard::networking
