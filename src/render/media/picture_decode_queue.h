#pragma once

#include "render/media/picture_budget.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace VLRender::Media {

class GLRGBAFrame;

// A decode's result: the picture, empty when the file gave none, and its charge in the budget.
struct DecodedPicture {
    std::shared_ptr<GLRGBAFrame> frame;
    PictureCharge charge;
};

// One picture asked of the queue. The asker and the worker share it: an asker that goes before
// the decode ends cancels it, and the worker's result then goes with the last reference.
class PendingPicture {
public:
    PendingPicture(std::string path, int maxWidth, int maxHeight)
        : m_path(std::move(path)), m_maxWidth(maxWidth), m_maxHeight(maxHeight) {}

    // A decode not begun yet is skipped.
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }
    // True once the decode ended; the frame is empty when the file gave no picture.
    bool isDone() const;
    DecodedPicture take();

private:
    friend class PictureDecodeQueue;
    void deliver(DecodedPicture picture);

    const std::string m_path;
    const int m_maxWidth;
    const int m_maxHeight;
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_lock;
    bool m_done = false;
    DecodedPicture m_picture;
};

// Decodes picture files one at a time on a worker thread of its own, in the order asked: the
// thread that draws never waits for a file, and no more than one picture's decoding memory is
// held at once. The worker runs only while pictures wait. Each picture is charged in the budget
// from its delivery; one cancelled meanwhile is dropped at once.
class PictureDecodeQueue {
public:
    // `delivered` runs on the worker after each decode (a render request). The budget outlives
    // the queue.
    PictureDecodeQueue(const PictureBudget& budget, std::function<void()> delivered);
    // Cancels what waits and waits for the decode under way.
    ~PictureDecodeQueue();
    PictureDecodeQueue(const PictureDecodeQueue&) = delete;
    PictureDecodeQueue& operator=(const PictureDecodeQueue&) = delete;

    // The picture decoded no larger than maxWidth x maxHeight, proportions kept (loadImageFrame).
    std::shared_ptr<PendingPicture> decode(std::string path, int maxWidth, int maxHeight);

private:
    void run();

    const PictureBudget& m_budget;
    const std::function<void()> m_delivered;
    std::mutex m_lock;
    std::deque<std::shared_ptr<PendingPicture>> m_waiting;
    bool m_running = false;
    std::thread m_worker;
};

}  // namespace VLRender::Media
