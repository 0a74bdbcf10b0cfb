#pragma once

#include <QJsonObject>
#include <QWidget>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::widget {

// Runs the commands the web front-end sends over the host link. Lives, unseen, inside the hidden
// main window.
class native_layer : public QWidget {
    Q_OBJECT
public:
    static native_layer* instance();

    // Logs in through the board service; on success stores the session record and tells the
    // front-end, else tells it why not.
    void login(const QJsonObject& params);
    void logout();

signals:
    void on_leave_mediaboard();

private:
    native_layer();

    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::widget
