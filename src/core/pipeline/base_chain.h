#pragma once

#include "core/pipeline/base_filter.h"
#include "core/log/logger.h"

#include <list>
#include <memory>
#include <string>

namespace VLCore {

// An ordered list of filters; each filter also owns the one after it through its next link.
class BaseChain {
public:
    virtual ~BaseChain() = default;

    // Links the filter behind the last one without any accept test.
    virtual bool append(std::shared_ptr<BaseFilter> filter);
    // The filter before the removed one takes over its next link.
    virtual bool remove(const std::shared_ptr<BaseFilter>& filter);
    virtual std::shared_ptr<BaseFilter> first() = 0;
    virtual std::shared_ptr<BaseFilter> last() = 0;
    virtual bool flag() = 0;

    void setName(const std::string& name) { m_name = name; }
    // Logs "chain:<name>:<first>--><second>..." at information level.
    void dump(const std::shared_ptr<Log::Logger>& logger) const;

protected:
    std::list<std::shared_ptr<BaseFilter>> m_filters;

private:
    std::string m_name;
};

}  // namespace VLCore
