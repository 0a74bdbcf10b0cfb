#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace velorin::conference {

// The replies still able to call back into their owner from other threads, so that an owner about
// to go can wait until none can any more. A reply counts while any copy of its ticket lives: the
// ticket goes into the reply's callback, which goes with the request that holds it.
class pending_replies {
public:
    using ticket = std::shared_ptr<void>;

    ticket add();
    // True once none is pending; false when `longest` passed first.
    bool wait_until_none(std::chrono::milliseconds longest) const;

private:
    struct state {
        std::mutex lock;
        std::condition_variable none;
        int pending = 0;
    };
    const std::shared_ptr<state> m_state = std::make_shared<state>();
};

}  // namespace velorin::conference
