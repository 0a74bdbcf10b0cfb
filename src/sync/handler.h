#pragma once

#include <concurrentqueue/concurrentqueue.h>
#include <uv.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace VLSync {

// The loop a handler's thread runs. Shared by the handler and its thread: the thread lets go of
// it when the loop ends, so a handler can stop without waiting for its thread.
struct LoopContext {
    uv_async_t wake{};
    uv_loop_t* loop = nullptr;
    moodycamel::ConcurrentQueue<std::function<void()>> tasks;
    // Set once, under the lock; from then on only the shutdown itself signals wake, so nobody
    // touches the handle after the loop closed it.
    bool stopped = false;
    std::mutex lock;
};

// A worker thread with a libuv loop of its own that runs tasks posted from any thread one at a
// time, each thread's tasks in the order it posted them (tasks of different threads may
// interleave). A task that throws is logged and the loop goes on.
class Handler {
public:
    Handler();
    explicit Handler(std::shared_ptr<LoopContext> context);
    // Stops like free(): the tasks already queued still run.
    virtual ~Handler();

    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    // Starts the thread once; returns when its loop takes tasks.
    virtual void start();
    // Dropped before start or after a stop.
    virtual void post(std::function<void()>&& task);
    virtual void post(const std::function<void()>& task);
    virtual std::shared_ptr<LoopContext> context() const { return m_context; }
    // Stops the loop; tasks not yet run are discarded.
    virtual void stop_and_free();
    // Stops the loop after the tasks already queued have run.
    virtual void free();

private:
    void shutdown(bool discardQueued);

    std::shared_ptr<LoopContext> m_context;
    bool m_started = false;
};

// Delivers items of one type to one function on the handler's thread, in the order they came.
template <class Item>
class SingleHandler : public Handler {
public:
    explicit SingleHandler(std::function<void(Item&)> deliver)
        : m_delivery(std::make_shared<Delivery>()) {
        m_delivery->deliver = std::move(deliver);
        // The task holds the queue and the function itself: a delivery may still run on the
        // thread after the handler object is gone.
        m_deliverOne = [delivery = m_delivery] {
            Item item;
            if (delivery->items.try_dequeue(item)) delivery->deliver(item);
        };
    }

    // The producer's two steps: queue the item, then post one delivery for it.
    void push(Item item) {
        m_delivery->items.enqueue(std::move(item));
        post(m_deliverOne);
    }

private:
    struct Delivery {
        moodycamel::ConcurrentQueue<Item> items;
        std::function<void(Item&)> deliver;
    };
    std::shared_ptr<Delivery> m_delivery;
    std::function<void()> m_deliverOne;
};

}  // namespace VLSync
