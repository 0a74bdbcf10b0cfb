// A 200 MB download from the meeting service's stand-in into the cache folder and its upload
// back, each with its MD5 checked, through the transfer client: the counters show how much
// resident memory a transfer adds (it should stay a few MB, whatever the file size).
#include "bench_run.h"
#include "core/md5.h"
#include "networking/transfer_client.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using mardusk::whiteboard::networking::http_mime_part;
using mardusk::whiteboard::networking::transfer_client;

// A brief run moves a small file the same way.
const size_t kFileSize = VLBench::smoke() ? 2u << 20 : 200u << 20;
constexpr const char* kResourceId = "0f3c2a9e-6b1d-4c8e-9a57-2d4e6f8a1b3c";

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Resets the peak resident size to the current one, so the peak measures what follows alone.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The stand-in serving a 200 MB file of random bytes, written block by block.
class FileServer {
public:
    FileServer() : m_source(m_dir.file("source.bin")) {
        std::mt19937 random(7);
        std::vector<char> block(1 << 20);
        for (auto& byte : block) byte = static_cast<char>(random());
        std::ofstream out(m_source, std::ios::binary);
        for (size_t written = 0; written < kFileSize; written += block.size()) {
            block[0] = static_cast<char>(written >> 20);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        out.close();
        m_md5 = VLCore::fileMd5(m_source);
        m_server.serveFile(kResourceId, m_source);
    }

    std::string url(const std::string& pathAndQuery) const {
        return "http://127.0.0.1:" + m_server.portText() + pathAndQuery;
    }
    const std::string& source() const { return m_source; }
    const std::string& md5() const { return m_md5; }
    // The MD5 of the file the last upload carried, as the stand-in computed it.
    std::string lastUploadMd5() {
        const auto requests = m_server.fileRequests();
        if (requests.empty() || !requests.back().contains("parts")) return "";
        for (const auto& part : requests.back()["parts"])
            if (part.contains("md5")) return part["md5"];
        return "";
    }

private:
    VLTest::TempDir m_dir;
    VLTest::StandIn m_server;
    std::string m_source;
    std::string m_md5;
};

void BM_Download200MB(benchmark::State& state) {
    FileServer server;
    VLTest::TempDir cache;
    transfer_client client;
    const std::string target = cache.file(server.md5() + ".bin.incomplete");
    const std::string url =
        server.url(std::string("/FileServer/resource/download?resourceId=") + kResourceId);
    long peakGrowth = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKilobytes("VmRSS:");
        if (client.download_file(url, target, nullptr) != 0)
            state.SkipWithError("download failed");
        else if (VLCore::fileMd5(target) != server.md5())
            state.SkipWithError("MD5 differs");
        peakGrowth = std::max(peakGrowth, statusKilobytes("VmHWM:") - before);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    state.counters["peak_rss_growth_MB"] = static_cast<double>(peakGrowth) / 1024.0;
}
BENCHMARK(BM_Download200MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(3))
    ->UseRealTime();

void BM_Upload200MB(benchmark::State& state) {
    FileServer server;
    transfer_client client;
    std::vector<http_mime_part> parts(2);
    parts[0].name = "sessionId";
    parts[0].data = "bbbbbbbb-0000-0000-0000-000000000001";
    parts[1].name = "file";
    parts[1].data = server.source();
    parts[1].file_name = "source.bin";
    parts[1].is_file = true;
    long peakGrowth = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKilobytes("VmRSS:");
        // The MD5 the sender computes before it asks whether the group holds the file.
        benchmark::DoNotOptimize(VLCore::fileMd5(server.source()));
        std::string reply;
        if (client.upload_string(server.url("/FileServer/file/upload"), parts, nullptr, reply) !=
                0 ||
            reply.find("fileId") == std::string::npos)
            state.SkipWithError("upload failed");
        peakGrowth = std::max(peakGrowth, statusKilobytes("VmHWM:") - before);
        state.PauseTiming();
        if (server.lastUploadMd5() != server.md5()) state.SkipWithError("MD5 differs");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    state.counters["peak_rss_growth_MB"] = static_cast<double>(peakGrowth) / 1024.0;
}
BENCHMARK(BM_Upload200MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(VLBench::iterations(3))
    ->UseRealTime();

}  // namespace
