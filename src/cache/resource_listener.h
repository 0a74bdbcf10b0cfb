#pragma once

namespace VLCache {

// Told of every status a resource record is given (media sources bound to the resource).
// Listeners run on the reporting thread with the record's lock held: they must not call back
// into the same record's addListener or notifyStatus.
class ResourceListener {
public:
    virtual int onResourceStatus(int status, int value1, float percent, int value2) = 0;

protected:
    ~ResourceListener() = default;
};

}  // namespace VLCache
