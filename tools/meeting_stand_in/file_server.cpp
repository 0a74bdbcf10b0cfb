/*
 * Answers file requests with a description of the reply, a head plus either a small body or the
 * path and size of a file, and leaves the sending to the caller. An upload is read from a spool
 * file, split into its parts and stored under a new file id; addResource then ties a resource id
 * to that file id, and download follows the tie back to the path. Faults scripted per path through
 * control either replace the reply or alter the finished one. All files it writes lie in a
 * temporary folder that the destructor deletes.
 */
#include "file_server.h"

#include "form_fields.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace velorin_tools {

namespace {

using json = nlohmann::json;

constexpr const char* kPrefix = "/FileServer/";
// Slow yet well inside any client's transfer timeout.
constexpr int kSlowReplyMs = 1500;

// Gives the head only; Content-Length is taken from the body, so the same body has to be sent
// after it.
std::string json_reply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n";
}

file_server::reply small(int status, const std::string& body) {
    file_server::reply answer;
    answer.head = json_reply(status, body);
    answer.body = body;
    return answer;
}

file_server::reply page(int status) {
    file_server::reply answer;
    answer.body = "<html><body><h1>" + std::to_string(status) + "</h1></body></html>";
    answer.head =
        "HTTP/1.1 " + std::to_string(status) +
        (status == 404 ? " Not Found" : " Internal Server Error") +
        "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(answer.body.size()) +
        "\r\nConnection: close\r\n\r\n";
    return answer;
}

std::string hex(const unsigned char* bytes, unsigned size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < size; ++i) {
        // The high half of the byte comes first, so 0x5e becomes "5e".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string md5_of(const char* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr);
    return hex(digest, length);
}

std::string md5_of_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    std::vector<char> block(1 << 16);
    // The last, short block makes read fail but still leaves bytes in gcount. A file of 70000
    // bytes is hashed as 65536 and then 4464, and the next read gets none and ends the loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        EVP_DigestUpdate(context, block.data(), static_cast<size_t>(in.gcount()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    return hex(digest, length);
}

// A header's parameter such as name="file"; empty when absent.
std::string parameter(const std::string& header, const std::string& key) {
    const auto at = header.find(key + "=\"");
    if (at == std::string::npos) return std::string();
    // Skips the key, the equals sign and the opening quote. Without a closing quote the parameter
    // counts as absent.
    const auto start = at + key.size() + 2;
    const auto end = header.find('"', start);
    return end == std::string::npos ? std::string() : header.substr(start, end - start);
}

// A read-only view of a whole file.
class mapped_file {
public:
    // A file that cannot be opened or mapped leaves data() null and size() 0. So does an empty
    // one, since mmap refuses a length of zero.
    explicit mapped_file(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return;
        struct stat status;
        if (::fstat(fd, &status) == 0 && status.st_size > 0) {
            void* data =
                ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            // The mapping stays valid after the descriptor is closed below.
            if (data != MAP_FAILED) {
                m_data = static_cast<const char*>(data);
                m_size = static_cast<size_t>(status.st_size);
            }
        }
        ::close(fd);
    }
    ~mapped_file() {
        if (m_data) ::munmap(const_cast<char*>(m_data), m_size);
    }
    // A copy would unmap the same memory a second time.
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;

    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
};

// The boundary of a multipart content type, quoted or not.
std::string boundary_of(const std::string& contentType) {
    const auto at = contentType.find("boundary=");
    if (at == std::string::npos) return std::string();
    // The 9 is the length of "boundary=". With no semicolon after it, find gives npos, the count
    // stays huge and substr stops at the end of the text.
    std::string value = contentType.substr(at + 9, contentType.find(';', at) - at - 9);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

const char* find(const char* from, const char* end, const std::string& what) {
    // The content is binary and may hold zero bytes, so the search goes by length and not by
    // terminator.
    const void* found = ::memmem(from, static_cast<size_t>(end - from), what.data(), what.size());
    return found ? static_cast<const char*>(found) : nullptr;
}

}  // namespace

file_server::file_server() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/stand_in_files_XXXXXX";
    if (::mkdtemp(folder)) m_folder = std::string(folder) + "/";
}

file_server::~file_server() {
    std::error_code ignored;
    // An empty name means no folder was made, so there is nothing to delete.
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}

bool file_server::serves(const std::string& target) {
    return target.rfind(kPrefix, 0) == 0;
}

std::string file_server::file_path(const std::string& name) const {
    return m_folder + name;
}

std::string file_server::spool_path() {
    // Spool files and file ids draw on the same counter, so neither repeats a number the other has
    // used.
    return file_path("spool-" + std::to_string(++m_serial));
}

std::string file_server::new_file_id() {
    const int serial = ++m_serial;
    char text[40];
    // Serial 26 gives 5eed001a-0000-4000-8000-00000000001a.
    std::snprintf(text, sizeof text, "5eed%04x-0000-4000-8000-%012x", serial, serial);
    return text;
}

file_server::reply file_server::handle(const std::string& method, const std::string& target,
                                       const std::string& contentType, const std::string& body,
                                       const std::string& spool, json& record) {
    const auto queryStart = target.find('?');
    const std::string path = target.substr(0, queryStart);
    const std::string queryText =
        queryStart == std::string::npos ? std::string() : target.substr(queryStart + 1);
    const auto query = parse_form(queryText);
    record["method"] = method;
    record["path"] = path;
    record["query"] = queryText;

    // Faults are looked up by the path without its query, and stay in force for every request to
    // it until cleared.
    const auto scripted = m_faults.find(path);
    const std::string fault = scripted == m_faults.end() ? std::string() : scripted->second;
    // This fault and the next three answer before the request is carried out, so no upload is
    // stored and no resource is added.
    if (fault == "404") return page(404);
    if (fault == "500") return page(500);
    if (fault == "redirectFile") {
        reply answer;
        answer.head =
            "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n"
            "Content-Length: 0\r\nConnection: close\r\n\r\n";
        return answer;
    }
    if (fault == "stall") {
        reply answer;
        answer.stall = true;
        return answer;
    }
    reply answer;
    if ((path == "/FileServer/file/upload" || path == "/FileServer/resource/upload") &&
        method == "POST") {
        answer = upload(contentType, spool, record);
    } else if (path == "/FileServer/resource/download") {
        answer = download(query, false);
    } else if (path == "/FileServer/resource/getOfficeOfPdf") {
        answer = download(query, true);
    } else if (path == "/FileServer/group/exist") {
        // An unknown checksum is still answered with state true; the empty result is what tells
        // that no such file is held.
        const auto known = m_byMd5.find(query.count("md5") ? query.at("md5") : "");
        answer = small(
            200,
            json{{"state", true}, {"result", known == m_byMd5.end() ? "" : known->second}}.dump());
    } else if (path == "/FileServer/group/addResource" || path == "/FileServer/group/copy") {
        const auto form = parse_form(body);
        record["form"] = body;
        const auto resource = form.find("resourceId");
        const auto file = form.find("fileId");
        if (resource != form.end() && file != form.end()) {
            // Refusing unknown file ids here keeps each entry of m_resources pointing at an entry
            // of m_files, which download relies on.
            if (!m_files.count(file->second)) return small(200, R"({"state":false})");
            m_resources[resource->second] = file->second;
            record["added"] = resource->second;
            record["session"] = form_value(form, "sessionId");
        }
        answer = small(200, R"({"state":true})");
    } else {
        return page(404);
    }

    // These faults act on the finished reply, so the request has already taken effect. A drop
    // needs a file to cut: one of 1000 bytes is marked to end after 500.
    if (fault == "drop" && answer.file_size > 0) answer.drop_after = answer.file_size / 2;
    if (fault == "wrongBytes") answer.corrupt = true;
    if (fault == "slow") answer.delay_ms = kSlowReplyMs;
    if (fault == "noLength") {
        const auto length = answer.head.find("Content-Length:");
        // The count reaches past the line's own CRLF, so the header goes as a whole and the lines
        // around it stay intact.
        if (length != std::string::npos)
            answer.head.erase(length, answer.head.find("\r\n", length) + 2 - length);
    }
    return answer;
}

file_server::reply file_server::upload(const std::string& contentType, const std::string& spool,
                                       json& record) {
    // In the body each boundary is preceded by two dashes that the content type does not show.
    const std::string boundary = "--" + boundary_of(contentType);
    json parts = json::array();
    std::string fileId;
    {
        // The inner block ends the mapping before the spool file is removed. An empty or missing
        // spool gives null data, so no part is read and the reply says "no file".
        const mapped_file body(spool);
        const char* end = body.data() + body.size();
        const char* at = body.data() ? find(body.data(), end, boundary) : nullptr;
        while (at) {
            const char* headStart = at + boundary.size();
            // Two dashes right after a boundary mark the last one.
            if (end - headStart >= 2 && headStart[0] == '-' && headStart[1] == '-') break;
            const char* headEnd = find(headStart, end, "\r\n\r\n");
            if (!headEnd) break;
            // The CRLF before a boundary belongs to the boundary, so the content stops short of
            // it. A part with no boundary after it is cut off and is not stored.
            const char* next = find(headEnd + 4, end, "\r\n" + boundary);
            if (!next) break;
            const std::string head(headStart, headEnd);
            const char* content = headEnd + 4;
            const auto size = static_cast<size_t>(next - content);
            json part{{"name", parameter(head, "name")}, {"size", size}};
            if (head.find("filename=\"") != std::string::npos) {
                part["filename"] = parameter(head, "filename");
                part["md5"] = md5_of(content, size);
                // With several files in one upload each is stored, but the reply names the last.
                fileId = new_file_id();
                std::ofstream out(file_path(fileId), std::ios::binary);
                out.write(content, static_cast<std::streamsize>(size));
                m_files[fileId] = {file_path(fileId), part["md5"]};
                // Content uploaded again gets a new id, and group/exist answers with the newest
                // one from then on.
                m_byMd5[part["md5"]] = fileId;
            } else {
                part["value"] = std::string(content, size);
            }
            parts.push_back(part);
            // Steps over the CRLF to land on the next boundary, where the loop expects to start.
            at = next + 2;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(spool, ignored);
    record["parts"] = parts;
    if (fileId.empty()) return small(200, R"({"state":false,"message":"no file"})");
    return small(200, json{{"state", true}, {"result", {{"fileId", fileId}}}}.dump());
}

file_server::reply file_server::download(const std::map<std::string, std::string>& query,
                                         bool pdf) {
    const auto resource = query.find("resourceId");
    if (resource == query.end()) return page(404);
    std::string path;
    if (pdf) {
        const auto found = m_pdfs.find(resource->second);
        if (found != m_pdfs.end()) path = found->second;
    } else {
        const auto found = m_resources.find(resource->second);
        if (found != m_resources.end()) path = m_files[found->second].path;
    }
    struct stat status;
    // The file is looked at on each request, so one deleted since it was registered gives 404, and
    // the length sent is its present size.
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return page(404);
    reply answer;
    answer.file = path;
    answer.file_size = static_cast<uint64_t>(status.st_size);
    answer.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(answer.file_size) + "\r\nConnection: close\r\n\r\n";
    return answer;
}

json file_server::control(const json& command) {
    const std::string name = command.value("cmd", "");
    if (name == "fileFault") {
        const std::string fault = command.value("fault", "");
        // An empty fault name lifts the fault from that path.
        if (fault.empty())
            m_faults.erase(command.value("path", ""));
        else
            m_faults[command.value("path", "")] = fault;
        return {{"ok", true}};
    }
    if (name == "fileResource") {
        const std::string source = command.value("source", "");
        const std::string resourceId = command.value("resourceId", "");
        // A PDF is served straight from the source path, without a file id. Any other resource
        // gets an id in m_files first, because download goes through it. Neither is copied, so the
        // source must stay in place.
        if (command.value("pdf", false)) {
            m_pdfs[resourceId] = source;
        } else {
            const std::string fileId = new_file_id();
            m_files[fileId] = {source, md5_of_file(source)};
            m_resources[resourceId] = fileId;
        }
        return {{"ok", true}};
    }
    return nullptr;
}

}  // namespace velorin_tools
