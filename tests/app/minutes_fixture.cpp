/*
 * Sets up a board, a front-end client on the host link and a minutes service, so that a test can
 * read the commands sent to the front-end and feed notices back through the ipc_service signal.
 * The client must be seen by ipc_service before the service is built, and teardown goes in the
 * reverse order. The free functions build sample minutes, flatten trees to comparable text and
 * count what a rendered cell shows.
 */
#include "app/minutes_fixture.h"

#include "app/host_link_fixture.h"
#include "app/panel_fixture.h"
#include "service/ipc_service.h"
#include "service/meeting_minutes_service.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QHoverEvent>
#include <QImage>
#include <QJsonArray>
#include <QStringList>
#include <QTreeView>

namespace VLTest {

using mardusk::velorin::service::ipc_service;
using mardusk::velorin::service::meeting_minutes_service;

void MinutesTest::SetUp() {
    register_panel_art();
    BoardTest::SetUp();
    ASSERT_TRUE(enter());
    ASSERT_TRUE(host_link_listening());
    m_front = std::make_unique<HostLinkClient>(AppWorld::get().host_link_port());
    ASSERT_TRUE(m_front->connected());
    ASSERT_TRUE(wait_until([] { return ipc_service::instance()->has_client(); }));
    m_service = std::make_shared<meeting_minutes_service>();
}

void MinutesTest::TearDown() {
    m_service.reset();
    // After a failed assertion in SetUp, TearDown still runs, and m_front may be null.
    if (m_front && m_front->connected()) m_front->disconnect();
    EXPECT_TRUE(wait_until([] { return !ipc_service::instance()->has_client(); }));
    BoardTest::TearDown();
}

QJsonObject MinutesTest::next_command() {
    const QJsonObject frame = m_front->next_event(3000);
    // A non-fatal check: when no frame comes the test is marked failed, yet the caller still gets
    // an empty object to go on with.
    EXPECT_EQ(frame.value("event").toString(), "on_meeting_minutes_command");
    return frame.value("data").toObject();
}

bool MinutesTest::no_command() {
    return m_front->silent_for(300);
}

void MinutesTest::notice(const QJsonObject& msg) {
    // Emitted on the singleton itself, so the notice skips the socket.
    emit ipc_service::instance()->meeting_minutes_msg_received(msg);
    // The model applies notices from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QJsonObject weekly_minutes() {
    const QJsonObject b{{"nodeId", "b"}, {"name", "B"}, {"subs", QJsonArray()}};
    const QJsonObject a{{"nodeId", "a"}, {"name", "A"}, {"subs", QJsonArray{b}}};
    return {{"nodeId", "r"}, {"name", "Weekly"}, {"subs", QJsonArray{a}}};
}

void serve_meeting_minutes() {
    AppWorld::get().stand_in().command(
        {{"cmd", "minutes"},
         {"node", "N"},
         {"root",
          {{"nodeId", "r"},
           {"name", "周会"},
           {"subs", {{{"nodeId", "a"}, {"name", "议程"}, {"subs", nlohmann::json::array()}}}}}}});
}

int non_white_in(const QImage& picture, QWidget* window, QTreeView* outline, const QRect& cell) {
    // The cell is in viewport coordinates while the picture covers the whole window, so the corner
    // is mapped first.
    const QRect shown(outline->viewport()->mapTo(window, cell.topLeft()), cell.size());
    int count = 0;
    // QRect's bottom and right are inclusive: a cell 10 pixels wide from x = 0 has right 9, hence
    // the <=.
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
            count += QColor(picture.pixel(x, y)) != QColor(Qt::white);
    return count;
}

bool hover_until_drawn(QWidget* window, QTreeView* outline, const QRect& cell) {
    QCursor::setPos(outline->viewport()->mapToGlobal(cell.center()));
    return wait_until(
        [&] {
            // Sent again on each try, directly to the viewport, and followed by a fresh grab.
            QHoverEvent hover(QEvent::HoverMove, cell.center(), cell.center());
            QApplication::sendEvent(outline->viewport(), &hover);
            return non_white_in(window->grab().toImage(), window, outline, cell) > 0;
        },
        5000);
}

QString outline_of(const nlohmann::json& node) {
    QStringList topics;
    for (const nlohmann::json& sub : node["subs"]) {
        // The node's own name is left out; only what lies below it is listed, and a leaf gets no
        // brackets.
        const QString children = outline_of(sub);
        topics << QString::fromStdString(sub["name"].get<std::string>()) +
                      (children.isEmpty() ? "" : "(" + children + ")");
    }
    return topics.join(",");
}

QString outline_of(const QAbstractItemModel& model, const QModelIndex& parent) {
    QStringList topics;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString children = outline_of(model, index);
        topics << index.data().toString() + (children.isEmpty() ? "" : "(" + children + ")");
    }
    return topics.join(",");
}

}  // namespace VLTest
