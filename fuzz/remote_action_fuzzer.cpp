// Board-sync message texts from other participants into the engine: through the remote chain,
// the action hub and the executor pool's worker, which runs meanwhile as it does on a board.
#include "core/datamodel/page.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// An engine with the shipped remote chain, quiet logs and a page on the board.
bool startEngine() {
    char folder[] = "/tmp/velorin-fuzz-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string logConfig = std::string(folder) + "/logService.json";
    std::ofstream(logConfig) << R"({"default":{"DebugLevel":3,"OutPut":[]}})";
    const std::string chainConfig = std::string(folder) + "/remoteInputChain.json";
    std::ofstream(chainConfig) << R"([{"filterName":"jsonFilter","FilterContent":{"name":"json"}},
        {"filterName":"remoteActionFilter","FilterContent":{"name":"remote"}},
        {"filterName":"actionHub"}])";

    auto& service = VLIO::VelorinService::instance();
    service.setConfig("LogService", logConfig.c_str());
    service.setConfig("CacheDir", folder);
    service.setConfig("RemoteInputChain", chainConfig.c_str());
    if (!service.init()) return false;
    VLCore::DataHub* hub = VLCore::DataHub::instance();
    hub->createTopic("meeting");
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->setId(VLCore::Guid("bbbbbbbb-cccc-dddd-eeee-ffffffffffff"));
    return hub->getTopic()->setPage(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = startEngine();
    if (!started) std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    VLIO::VelorinRenderInterface::dispatchRemoteAction(text.c_str());
    return 0;
}
