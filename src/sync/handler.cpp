#include "sync/handler.h"

#include "core/log/log_service.h"
#include "io/velorin_service.h"

#include <exception>
#include <thread>

namespace VLSync {
namespace {

void logDroppedTask(const char* what) {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        logService->getLogger("default")->warning("sync handler task failed:%s\n", what);
}

void drainTasks(uv_async_t* wake) {
    auto* context = static_cast<LoopContext*>(wake->data);
    std::function<void()> task;
    while (context->tasks.try_dequeue(task)) {
        // A failing task must not end the thread: later tasks still have to run.
        try {
            task();
        } catch (const std::exception& e) {
            logDroppedTask(e.what());
        } catch (...) {
            logDroppedTask("unknown exception");
        }
        task = nullptr;
    }
}

}  // namespace

Handler::Handler() : m_context(std::make_shared<LoopContext>()) {}

Handler::Handler(std::shared_ptr<LoopContext> context) : m_context(std::move(context)) {}

Handler::~Handler() { shutdown(false); }

void Handler::start() {
    if (m_started) return;
    m_started = true;
    {
        std::lock_guard<std::mutex> guard(m_context->lock);
        if (m_context->stopped || m_context->loop) return;
        m_context->loop = new uv_loop_t;
        uv_loop_init(m_context->loop);
        m_context->wake.data = m_context.get();
        uv_async_init(m_context->loop, &m_context->wake, drainTasks);
    }
    // The loop and its wake handle exist before the thread runs, so tasks posted as soon as
    // start returns are not lost.
    std::thread([context = m_context] {
        uv_run(context->loop, UV_RUN_DEFAULT);
        std::lock_guard<std::mutex> guard(context->lock);
        uv_loop_close(context->loop);
        delete context->loop;
        context->loop = nullptr;
    }).detach();
}

void Handler::post(std::function<void()>&& task) {
    std::lock_guard<std::mutex> guard(m_context->lock);
    if (m_context->stopped || !m_context->loop) return;
    m_context->tasks.enqueue(std::move(task));
    uv_async_send(&m_context->wake);
}

void Handler::post(const std::function<void()>& task) { post(std::function<void()>(task)); }

void Handler::stop_and_free() { shutdown(true); }

void Handler::free() { shutdown(false); }

void Handler::shutdown(bool discardQueued) {
    std::lock_guard<std::mutex> guard(m_context->lock);
    if (m_context->stopped) return;
    m_context->stopped = true;
    if (!m_context->loop) return;
    if (discardQueued) {
        std::function<void()> task;
        while (m_context->tasks.try_dequeue(task)) {
        }
    }
    // Closing the wake handle leaves the loop without handles, so the thread ends.
    m_context->tasks.enqueue([context = m_context.get()] {
        uv_close(reinterpret_cast<uv_handle_t*>(&context->wake), nullptr);
    });
    uv_async_send(&m_context->wake);
}

}  // namespace VLSync
