#include "widget/rootwidget.h"

#include "platform/window.h"
#include "util/application_quit.h"
#include "widget/native_layer.h"
#include "widget/nativelayer_window.h"

#include <QGridLayout>
#include <QTimer>

#include <utility>

namespace mardusk::velorin::widget {

rootwidget* rootwidget::instance() {
    static rootwidget* root = new rootwidget;
    return root;
}

rootwidget::rootwidget() {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(native_layer::instance(), 0, 0);
}

QWidget* rootwidget::window() const {
    return m_window;
}

void rootwidget::open_window() {
    if (m_window) return;
    auto* window = new nativelayer_window;
    window->setMinimumSize(kMinimumSide, kMinimumSide);
    util::resize_within_screen(window, QSize(kWindowWidth, kWindowHeight));
    m_window = window;
    m_shown = false;
    run_steps(window, std::make_shared<const std::vector<opening_step>>(std::vector<opening_step>{
                          // The native window and its GL surface, still hidden.
                          [](nativelayer_window* opened) { opened->winId(); },
                          // Laid out while still hidden, as the showing would: the canvas takes
                          // its size and makes its GL context and the board's renderer, and the
                          // showing then only paints. A corner's pixel is all there is to grab.
                          [](nativelayer_window* opened) { opened->grab(QRect(0, 0, 1, 1)); },
                          [this](nativelayer_window* opened) { show_window(opened); },
                      }));
}

void rootwidget::run_steps(QPointer<nativelayer_window> opened,
                           std::shared_ptr<const std::vector<opening_step>> steps, size_t next) {
    QTimer::singleShot(0, this, [this, opened, steps, next] {
        // A window closed meanwhile, or opening into the quit, goes no further.
        if (!opened || m_window != opened || util::quit_begun()) return;
        (*steps)[next](opened);
        if (next + 1 < steps->size()) run_steps(opened, steps, next + 1);
    });
}

void rootwidget::show_window(nativelayer_window* opened) {
    opened->show();
    opened->activateWindow();
    util::bring_to_front(opened);
    m_shown = true;
    for (const auto& then : std::exchange(m_whenShown, {})) then(true);
}

void rootwidget::when_shown(std::function<void(bool)> then) {
    if (!m_window) return;
    if (m_shown)
        then(true);
    else
        m_whenShown.push_back(std::move(then));
}

void rootwidget::close_window(bool notify) {
    if (!m_window) return;
    m_window->set_notify(notify);
    m_window->close();
    m_window = nullptr;
    m_whenShown.clear();
}

void rootwidget::clear(const QWidget* closing) {
    if (m_window != closing) return;
    m_window = nullptr;
    for (const auto& then : std::exchange(m_whenShown, {})) then(false);
}

}  // namespace mardusk::velorin::widget
