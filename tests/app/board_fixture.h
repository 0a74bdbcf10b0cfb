#pragma once

#include "app/app_fixture.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <vector>

namespace VLTest {

// One HTTP request as the stand-in received it.
struct ReceivedRequest {
    QString request_line;
    QString head;
    QString body;
};

// REST requests the stand-in received on that path (query left off), in arrival order.
std::vector<ReceivedRequest> requests_to(const QString& path);

// A logged-in account "u1" with session "S" at the stand-in; `enter` joins a board. The test ends
// logged out, with the stand-in's session gone and its records cleared.
class BoardTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Topic "T", chat room 12, subject "S", user u1 as host, permission on.
    static QJsonObject board_params();
    // Enters the board and waits for the join's result.
    bool enter(const QJsonObject& params = board_params());
    // Enters the board through its window, as the front-end does, and waits until the topic and
    // its chat room are joined and the window shows: from then on the board server sends what the
    // board shows.
    static bool enter_window(const QJsonObject& params = board_params());
    // Runs the request and waits for its one reply (and a moment for any second one).
    static QJsonObject reply_of(
        const std::function<void(std::function<void(QJsonObject)>)>& request);
};

}  // namespace VLTest
