#pragma once

namespace VLCore {

// Told by the meeting topic when its page was set (0) and when it closes (1).
class TopicMonitor {
public:
    enum Event { kPageSet = 0, kClosing = 1 };

    virtual void onTopicChanged(int event) = 0;

protected:
    ~TopicMonitor() = default;
};

}  // namespace VLCore
