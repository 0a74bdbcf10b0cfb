// Board-sync message texts from other participants into the engine: through the remote chain,
// the action hub and the executor pool's worker, which runs meanwhile as it does on a board.
#include "fuzz_engine.h"
#include "io/velorin_render_interface.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = startFuzzEngine();
    if (!started) std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    VLIO::VelorinRenderInterface::dispatchRemoteAction(text.c_str());
    return 0;
}
