#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mardusk::whiteboard::networking {

// The JSON text a failed text request answers with: "state" is the number 0.
extern const char* const kTransferFailureText;

// How long a request may take. A server that accepts the connection and then stalls must not
// block the caller (the GUI thread, for the session's REST calls) for good.
struct transfer_limits {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds total{30000};
    // File transfers may take long, but not while stalled: slower than this many bytes per
    // second over the whole window, a transfer is given up.
    long low_speed_bytes = 1024;
    std::chrono::seconds low_speed_window{30};
    // The largest reply held in memory (text requests, upload replies), as the form client's.
    uint64_t reply_bytes = 8388608;
};

// Told (total bytes, bytes so far) during a transfer; setting cancel aborts it. The total is 0
// while unknown.
using progress_callback = std::function<void(uint64_t total, uint64_t transferred, bool& cancel)>;

// How an asynchronous transfer ended, handed to the client's completion handler.
struct xfer_result {
    // The caller's pointer, handed back unchanged.
    void* tag = nullptr;
    bool is_download = false;
    // 0 done or cancelled, -1 failed.
    int code = 0;
    // The download's file, or the upload's first file part.
    std::string file_path;
    // The upload's reply body, valid until the handler returns.
    const char* data = nullptr;
    size_t size = 0;
};
using completion_callback = std::function<void(const xfer_result&)>;

// One part of a multipart body: a plain field (data is its text) or a file (data is its path,
// file_name the name announced).
struct http_mime_part {
    std::string name;
    std::string data;
    std::string file_name;
    bool is_file = false;
    // Complete header lines ("Name: value") of the part.
    std::vector<std::string> headers;
};

// The engine's libcurl client. Every request uses an easy handle of its own, goes through the
// root service's current proxy, speaks only http and https (redirects included), verifies TLS
// against the system CAs plus the CA file named by the "TlsCaFile" setting, and runs on the
// caller's thread, or on a thread of its own for the asynchronous transfers.
class transfer_client {
public:
    // Downloads larger than this are refused unless configured otherwise: far beyond any board
    // resource, yet a server that never ends a body cannot fill the disk.
    static constexpr uint64_t kDefaultDownloadLimit = uint64_t{4} << 30;

    explicit transfer_client(transfer_limits limits = {});

    // Called on the transfer's thread when an asynchronous transfer ends. Set it before any
    // transfer starts; the client must outlive its transfers.
    void set_completion_handler(completion_callback handler);

    // The reply body up to its first NUL byte, whatever the HTTP status; kTransferFailureText
    // (with the reason on stderr) when the exchange fails or the body passes the limit's
    // reply_bytes or its own Content-Length.
    std::string get_string(const std::string& url);
    // A form POST of the body as given (the caller encodes it); replies as get_string.
    std::string post_string(const std::string& url, const std::string& body);

    // Writes the reply body to the file (created or truncated first). 0 when done or
    // cancelled (a cancelled download leaves no file); -1 when the file cannot be written, the
    // server answers other than 2xx or the transfer fails (a partial file stays). A body past
    // the expected size (0 while unknown) or the "MaxDownloadBytes" setting (default
    // kDefaultDownloadLimit), or past its own Content-Length, fails and leaves no file.
    int download_file(const std::string& url, const std::string& path,
                      const progress_callback& progress, uint64_t expected_size = 0);
    // A multipart POST of the parts in order, files streamed from disk. 0 when done or
    // cancelled, -1 on failure; the reply body, whatever arrived, goes to reply. Sending may
    // take long while it keeps the low-speed rule; the reply must then end within the total
    // time limit.
    int upload(const std::string& url, const std::vector<http_mime_part>& parts,
               const progress_callback& progress, std::string& reply);
    // As upload, but reply changes only when the result is 0.
    int upload_string(const std::string& url, const std::vector<http_mime_part>& parts,
                      const progress_callback& progress, std::string& reply);

    // The same on a new detached thread, which then calls the completion handler.
    void download_file_async(const std::string& url, const std::string& path,
                             progress_callback progress, void* tag, uint64_t expected_size = 0);
    void upload_async(const std::string& url, std::vector<http_mime_part> parts,
                      progress_callback progress, void* tag);

private:
    std::string perform_text_request(const std::string& url, const std::string* body);

    transfer_limits m_limits;
    completion_callback m_completion;
};

}  // namespace mardusk::whiteboard::networking
