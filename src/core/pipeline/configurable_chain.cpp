#include "core/pipeline/configurable_chain.h"

#include "core/hub/action_hub.h"
#include "core/hub/data_hub.h"
#include "core/json_data.h"
#include "core/pipeline/action_filter.h"
#include "core/pipeline/inert_filters.h"
#include "core/pipeline/json_filter.h"
#include "core/pipeline/log_filter.h"
#include "core/pipeline/remote_action_filter.h"

namespace VLCore {
namespace {

// The filter of a configured kind; empty for a kind this engine does not know. The "actionHub"
// entry is the data hub's own hub, shared with the executor pool.
std::shared_ptr<BaseFilter> makeFilter(const std::string& kind, const JsonData& content) {
    if (kind == "actionHub") {
        const DataHub* hub = DataHub::instance();
        return hub ? hub->getActionHub() : nullptr;
    }
    if (kind == "asyncBufferFilter") return std::make_shared<AsyncBufferFilter>(content);
    if (kind == "jsonFilter") return std::make_shared<JsonFilter>(content);
    if (kind == "loaclActionFilter") return std::make_shared<LoaclActionFilter>(content);
    if (kind == "logFilter") return std::make_shared<LogFilter>(content);
    if (kind == "remoteActionFilter") return std::make_shared<RemoteActionFilter>(content);
    if (kind == "touchEventFilter") return std::make_shared<TouchEventFilter>(content);
    return nullptr;
}

}  // namespace

bool ConfigurableChain::append(std::shared_ptr<BaseFilter> filter) {
    if (!filter) return false;
    if (m_filters.empty()) {
        m_filters.push_back(std::move(filter));
        return true;
    }
    if (!m_filters.back()->accepts(filter)) return false;
    m_filters.back()->setNext(filter);
    m_filters.push_back(std::move(filter));
    return true;
}

std::shared_ptr<BaseFilter> ConfigurableChain::first() {
    return m_filters.empty() ? nullptr : m_filters.front();
}

std::shared_ptr<BaseFilter> ConfigurableChain::last() {
    return m_filters.empty() ? nullptr : m_filters.back();
}

bool ConfigurableChain::configure(const JsonData& config) {
    if (config.value().empty()) return false;
    for (const auto& element : config.value()) {
        // Read in place: only the filter's own content is copied, for the filter to keep.
        const std::string kind = jsonMember(element, "filterName").get<std::string>();
        const JsonData content(jsonMember(element, "FilterContent"));
        auto filter = makeFilter(kind, content);
        if (!filter) continue;
        if (!append(std::move(filter))) return false;
    }
    return true;
}

}  // namespace VLCore
