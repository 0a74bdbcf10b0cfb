/*
 * Turns text into a JSON value that lives on this call's stack, so later filters may use it only
 * until process returns.
 */
#include "core/pipeline/json_filter.h"

#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/pipeline/string_data.h"

#include <cstring>
#include <typeinfo>

namespace VLCore {

bool JsonFilter::process(BaseData* data) {
    if (!data) throw std::bad_cast();
    // The reference cast raises std::bad_cast for another kind; null is raised by hand beforehand.
    const auto& text = dynamic_cast<const StringData&>(*data);
    const char* begin = text.text();
    size_t length = std::strlen(begin);
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    if (length >= 3 && std::memcmp(begin, kByteOrderMark, 3) == 0) {
        begin += 3;
        length -= 3;
    }
    JsonData json(parseJson(std::string_view(begin, length)));
    return BaseFilter::process(&json);
}

}  // namespace VLCore
