/*
 * Fills a converted PDF's record from JSON; the result is always true, so callers learn of bad
 * input only through an exception.
 */
#include "cache/resource_convert_info.h"

#include "core/json_data.h"

namespace VLCache {

bool ResourceConvertInfo::fromJson(const VLCore::JsonData& data) {
    type = data.getString("type");
    name = data.getString("name");
    md5 = data.getString("md5");
    width = data.getInt("width");
    height = data.getInt("height");
    resourceStatus = data.getString("resourceStatus");
    return true;
}

}  // namespace VLCache
