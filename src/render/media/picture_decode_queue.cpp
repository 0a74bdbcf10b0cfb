/*
 * Passes picture files from the asking thread to one worker and the results back through a shared
 * PendingPicture. decode() queues a request and starts a worker when none runs; run() takes
 * requests from the front, decodes with no lock held, charges the budget and delivers. The queue's
 * lock guards the waiting list and the running flag, each picture's own lock its result.
 */
#include "render/media/picture_decode_queue.h"

#include "render/media/gl_rgba_frame.h"
#include "render/media/image_decoder.h"

#include <exception>

namespace VLRender::Media {

bool PendingPicture::isDone() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_done;
}

// Moves the result out: a second call gets an empty frame although isDone() stays true.
DecodedPicture PendingPicture::take() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::move(m_picture);
}

void PendingPicture::deliver(DecodedPicture picture) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_picture = std::move(picture);
    m_done = true;
}

PictureDecodeQueue::PictureDecodeQueue(const PictureBudget& budget, std::function<void()> delivered)
    : m_budget(budget), m_delivered(std::move(delivered)) {}

PictureDecodeQueue::~PictureDecodeQueue() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& picture : m_waiting) picture->cancel();
    }
    // Joined with the lock let go, since run() needs it to pop the cancelled pictures and find the
    // list empty.
    if (m_worker.joinable()) m_worker.join();
}

std::shared_ptr<PendingPicture> PictureDecodeQueue::decode(std::string path, int maxWidth,
                                                           int maxHeight) {
    auto picture = std::make_shared<PendingPicture>(std::move(path), maxWidth, maxHeight);
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting.push_back(picture);
    // The worker clears m_running in its last hold of this lock, so the join below cannot
    // deadlock.
    if (!m_running) {
        // A worker that found nothing more to do has left or is leaving.
        if (m_worker.joinable()) m_worker.join();
        m_running = true;
        m_worker = std::thread([this] { run(); });
    }
    return picture;
}

void PictureDecodeQueue::run() {
    for (;;) {
        std::shared_ptr<PendingPicture> picture;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The list is found empty and the flag cleared under one lock: a picture queued later
            // sees the flag down and starts a new worker, so none is left waiting.
            if (m_waiting.empty()) {
                m_running = false;
                return;
            }
            picture = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        if (picture->isCancelled()) continue;
        DecodedPicture decoded;
        try {
            decoded.frame =
                loadImageFrame(picture->m_path, picture->m_maxWidth, picture->m_maxHeight);
        } catch (const std::exception&) {
            // Out of memory or the like: the picture fails, the worker goes on.
        }
        // A picture cancelled during its decode is dropped before it is charged, but still
        // delivered as done.
        if (picture->isCancelled())
            decoded.frame.reset();
        else if (decoded.frame)
            decoded.charge = m_budget.charge(*decoded.frame);
        picture->deliver(std::move(decoded));
        if (m_delivered) m_delivered();
    }
}

}  // namespace VLRender::Media
