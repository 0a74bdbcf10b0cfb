#pragma once

#include "core/pipeline/base_data.h"

#include <memory>
#include <string>

namespace VLCore {

class JsonData;

// One link of a filter chain: takes a datum of its input kind, does its work and hands the result
// to the next filter. Processing is synchronous; the first filter's process runs the whole chain.
class BaseFilter {
public:
    BaseFilter() = default;
    // Reads the filter's "name" from its configuration (a missing name raises type error 302).
    explicit BaseFilter(const JsonData& config);
    virtual ~BaseFilter() = default;

    // Default: forwards to the next filter. A bad cast or a JSON parse error raised by any later
    // filter is logged and reported as false; other exceptions pass through.
    virtual bool process(BaseData* data);
    // Default: the next filter takes any kind, this one gives any kind, or the kinds match.
    virtual bool accepts(const std::shared_ptr<BaseFilter>& next);
    virtual int inputType() const = 0;
    virtual int outputType() const = 0;

    std::string getName() const { return m_name; }
    // Links the filter behind this one when accepts allows; otherwise keeps the old link.
    bool setNext(std::shared_ptr<BaseFilter> next);
    // Links without asking accepts: for chains that keep their own order rules.
    void linkNext(std::shared_ptr<BaseFilter> next) { m_next = std::move(next); }
    const std::shared_ptr<BaseFilter>& getNext() const { return m_next; }

protected:
    // The accept rule of filters that take no "any" shortcut: the next filter must take exactly
    // what this one gives.
    bool acceptsExactly(const std::shared_ptr<BaseFilter>& next) const;

private:
    std::string m_name;
    std::shared_ptr<BaseFilter> m_next;
};

}  // namespace VLCore
