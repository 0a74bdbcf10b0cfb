#pragma once

#include <string>

namespace VLCore {

// Kind codes of the data that travel along filter chains; filters declare what they take and
// give with the same codes (0: gives nothing, 6: any kind).
enum BaseDataType {
    kDataNone = 0,
    kDataString = 1,
    kDataJson = 2,
    kDataAction = 4,
    kDataTouchInput = 5,
    kDataAny = 6,
};

// A datum is made by whoever feeds a chain, passed down as a pointer and never kept by a filter.
class BaseData {
public:
    virtual ~BaseData() = default;
    virtual int getType() const = 0;
    virtual std::string toString() const = 0;
};

}  // namespace VLCore
