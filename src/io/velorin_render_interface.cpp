#include "io/velorin_render_interface.h"

#include "core/hub/data_hub.h"
#include "core/pipeline/string_data.h"
#include "io/velorin_service.h"

#include <exception>

namespace VLIO {

bool VelorinRenderInterface::dispatchRemoteAction(const char* text) {
    const VLCore::DataHub* hub = VLCore::DataHub::instance();
    const auto chain = hub ? hub->getRemoteInputChain() : nullptr;
    const auto first = chain ? chain->first() : nullptr;
    if (!first || !text) return false;
    VLCore::StringData data;
    data.setTextRef(text);
    try {
        return first->process(&data);
    } catch (const std::exception& error) {
        if (const auto logger = hub->getLogger())
            logger->warning("remote action dropped: %s\n", error.what());
        return false;
    }
}

}  // namespace VLIO
