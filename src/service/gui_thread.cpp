/*
 * Queues work to the application object's thread, never running it inside the call.
 */
#include "service/gui_thread.h"

#include <QCoreApplication>

namespace mardusk::velorin::service {

void on_gui_thread(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace mardusk::velorin::service
