#include "render/media/png_limits.h"

#include "render/media/image_size_probe.h"

namespace VLRender::Media {
namespace {

// No chunk the board reads comes near it: a palette holds 768 bytes, a transparency table 256.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;
// At most so many ancillary chunks are kept.
constexpr png_uint_32 kMaxCachedChunks = 64;

// Names of five bytes each, the last one 0: chunks skipped unread into memory.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0";
constexpr int kSkippedChunkCount = 6;

}  // namespace

void limitPngReading(png_structp png) {
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    // Chunks libpng does not know are skipped, and so are those named.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
}

}  // namespace VLRender::Media
