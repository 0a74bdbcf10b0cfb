#include "widget/rootwidget.h"

#include "platform/window.h"
#include "widget/native_layer.h"
#include "widget/nativelayer_window.h"

#include <QGridLayout>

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
    window->show();
    window->activateWindow();
    util::bring_to_front(window);
    m_window = window;
}

void rootwidget::close_window(bool notify) {
    if (!m_window) return;
    m_window->set_notify(notify);
    m_window->close();
    m_window = nullptr;
}

void rootwidget::clear(const QWidget* closing) {
    if (m_window == closing) m_window = nullptr;
}

}  // namespace mardusk::velorin::widget
