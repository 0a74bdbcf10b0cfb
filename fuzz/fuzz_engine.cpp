/*
 * Writes a log and a filter chain configuration into a new temporary folder, starts the engine
 * service with them, then gives the data hub one topic holding one page.
 */
#include "fuzz_engine.h"

#include "core/datamodel/page.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "io/velorin_service.h"

#include <cstdlib>
#include <fstream>
#include <string>

bool startFuzzEngine() {
    char folder[] = "/tmp/velorin-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so the array must be writable; from here on it holds the
    // real path.
    if (!mkdtemp(folder)) return false;
    const std::string logConfig = std::string(folder) + "/logService.json";
    // The unnamed stream closes at the end of its statement, so the file is complete before init()
    // runs.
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
    // A fixed id lets a saved input name this page in every run.
    page->setId(VLCore::Guid("bbbbbbbb-cccc-dddd-eeee-ffffffffffff"));
    return hub->getTopic()->setPage(page);
}
