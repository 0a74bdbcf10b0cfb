// Picture files as participants and the document button hand them over: the header probe, then
// the decoders at the board's full size and at a small one (the scaled-down paths). The decoders
// read files, so each input is written to this process's own file first; its first byte picks
// the extension the file claims, so both the right decoder and the fallback one are tried.
#include "render/media/image_decoder.h"
#include "render/media/image_size_probe.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string inputPath(bool claimsPng) {
    return "/tmp/velorin_picture_fuzz_" + std::to_string(getpid()) + (claimsPng ? ".png" : ".jpg");
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = inputPath(data[0] & 1);
    if (!writeFile(path, data + 1, size - 1)) std::abort();
    VLRender::Media::probeImageSize(path);
    loadImageFrame(path);
    loadImageFrame(path, 7);
    std::remove(path.c_str());
    return 0;
}
