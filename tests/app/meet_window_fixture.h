#pragma once

#include "app/board_fixture.h"
#include "app/board_tools_fixture.h"
#include "app/meeting_window_art.h"
#include "app/recording_board_engine.h"

#include "service/mediaboardsvc.h"
#include "service/whiteboardsvc.h"
#include "widget/commandbar.h"
#include "widget/meetleftboard.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace VLTest {

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::whiteboardsvc;
using mardusk::velorin::widget::ButtonType;
using mardusk::velorin::widget::CommandBar;
using mardusk::velorin::widget::CommandWidget;
using mardusk::velorin::widget::MeetToolBar;
using mardusk::velorin::widget::MeetWindow;
using mardusk::velorin::widget::windowStatus;

// A meeting window over a plain canvas, in a board entered at the stand-in.
class MeetWindowTest : public BoardTest {
protected:
    static void SetUpTestSuite() {
        init_meeting_window_art();
        register_board_tool_art();
    }

    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BoardTest::TearDown();
    }

    // Enters a board where u1 has the role and the permission mode is as given, then builds the
    // window.
    void open(int role, bool permission, bool liveStream = false) {
        QJsonObject params = board_params();
        QJsonObject info = params["meetingInfo"].toObject();
        info["onPermission"] = permission ? 1 : 0;
        info["members"] = QJsonArray{QJsonObject{{"accountId", "u1"}, {"modeRoleType", role}},
                                     QJsonObject{{"accountId", "u2"}, {"modeRoleType", 1}}};
        params["meetingInfo"] = info;
        params["userList"] = QJsonArray{QJsonObject{{"accountId", "u1"}},
                                        QJsonObject{{"accountId", "u2"}, {"nickName", "Ann"}}};
        params["supportLiveStream"] = liveStream ? 1 : 0;
        ASSERT_TRUE(enter(params));
        // The window takes the canvas into its layout, and with it its ownership.
        canvas = new QWidget;
        window = std::make_unique<MeetWindow>(canvas, nullptr, &board);
        QObject::connect(window.get(), &MeetWindow::send_wind_status_changed,
                         [this](windowStatus status) { statuses.push_back(status); });
        window->resize(MeetWindow::kNormalWidth, MeetWindow::kNormalHeight);
        window->show();
        // What building the window sent is checked once, in its own test.
        built_calls = engine.calls;
        engine.calls.clear();
    }

    void join() {
        emit mediaboardsvc::instance()->on_join_room();
        settle();
    }

    static void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }

    CommandWidget* main_button(ButtonType type) const {
        MeetToolBar* bar = window->main_tool_bar();
        for (CommandBar* group : {bar->left_bar(), bar->middle_bar(), bar->right_bar()})
            if (CommandWidget* found = group->find_button(type)) return found;
        return nullptr;
    }
    CommandWidget* left_button(ButtonType type) const {
        return window->left_board()->command_bar()->find_button(type);
    }

    QStringList tip_texts() const { return take_shown_tips(window.get()); }

    QPointer<QWidget> canvas;
    RecordingBoardEngine engine;
    whiteboardsvc board{&engine};
    std::unique_ptr<MeetWindow> window;
    std::vector<windowStatus> statuses;
    QStringList built_calls;
};

// Runs the action on the first dialog of the type that becomes modal, inside its own loop.
template <class Dialog>
class OnModal {
public:
    explicit OnModal(std::function<void(Dialog*)> act) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (m_seen || !dialog || !dialog->isVisible()) return;
            m_seen = true;
            act(dialog);
        });
        m_timer.start(20);
    }
    bool seen() const { return m_seen; }

private:
    QTimer m_timer;
    bool m_seen = false;
};

}  // namespace VLTest
