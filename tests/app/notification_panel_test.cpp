#include "app/panel_fixture.h"

#include "service/meetingsvc.h"
#include "view/notification_listview.h"
#include "view/notification_panel.h"
#include "view/perm_request_item.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::view::notification_listview;
using mardusk::velorin::view::notification_panel;
using mardusk::velorin::view::perm_request_item;

namespace {

constexpr const char* kReview = "/MeetingServer/meeting/reviewSpeakerRequest";

class NotificationPanelTest : public VLTest::PanelTest {
protected:
    notification_listview* list() { return m_panel.findChild<notification_listview*>(); }
    // The counter is told from the rows' answer buttons by being checkable.
    QPushButton* switch_button() {
        for (auto* button : m_panel.findChildren<QPushButton*>())
            if (button->isCheckable()) return button;
        return nullptr;
    }
    // The widget sits on the model's index, so rows move up as requests are answered: row 0 is the
    // oldest one left.
    perm_request_item* row(int index) {
        return qobject_cast<perm_request_item*>(
            list()->indexWidget(list()->model()->index(index, 0)));
    }
    // The row must exist; a caption that none of its buttons has gives null.
    QPushButton* answer(int index, const QString& text) {
        for (auto* button : row(index)->findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return nullptr;
    }

    // Built with the fixture, before SetUp runs and before a test enters its room.
    notification_panel m_panel{nullptr};
};

TEST_F(NotificationPanelTest, OnlyTheHostSeesRequests) {
    // Own role 0 instead of the default 8, so the local user is not the host.
    ASSERT_TRUE(enter(room_params(0)));
    emit meetingsvc::instance()->on_req_for_presenter(7, "u2");
    // The condition never comes true, so this waits out the 200 ms and gives a wrongly shown row
    // time to appear.
    VLTest::wait_until([] { return false; }, 200);
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_EQ(list()->model()->rowCount(), 0);
}

TEST_F(NotificationPanelTest, OneRequestShowsItsRowAndItsAnswerIsSent) {
    ASSERT_TRUE(enter(room_params()));
    emit meetingsvc::instance()->on_req_for_presenter(7, "u2");
    ASSERT_TRUE(VLTest::wait_until([&] { return m_panel.isVisible(); }));
    EXPECT_TRUE(switch_button()->isHidden());
    EXPECT_TRUE(list()->isVisible());
    // The row names the user through the room's list, where u2 is Bob.
    EXPECT_EQ(row(0)->text(), "\"Bob\"申请发言");
    EXPECT_EQ(row(0)->size(), QSize(310, 40));

    answer(0, "同意")->click();
    ASSERT_TRUE(VLTest::wait_until([] { return received(kReview); }));
    // Agreeing sends reviewStatus=1, refusing sends 2, each with the id the request came with.
    EXPECT_EQ(form_of(kReview), "sessionId=S&meetingId=T&meetingSpeakerRequestId=7&reviewStatus=1");
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_EQ(list()->model()->rowCount(), 0);
}

TEST_F(NotificationPanelTest, SeveralRequestsWaitBehindTheCounter) {
    ASSERT_TRUE(enter(room_params()));
    m_panel.on_new_perm_request_received(1, "u2");
    // This id is not in the room's list, so the row shows the id itself in place of a name.
    m_panel.on_new_perm_request_received(2, "stranger");
    EXPECT_TRUE(m_panel.isVisible());
    // The second request folds the list away, though its rows exist already and can be read.
    EXPECT_TRUE(list()->isHidden());
    EXPECT_FALSE(switch_button()->isHidden());
    EXPECT_EQ(switch_button()->text(), "您有 2 条申请未处理");
    EXPECT_EQ(row(1)->text(), "\"stranger\"申请发言");

    // A further request while the list is folded changes the count and nothing else.
    m_panel.on_new_perm_request_received(3, "u3");
    EXPECT_TRUE(list()->isHidden());
    EXPECT_EQ(switch_button()->text(), "您有 3 条申请未处理");

    switch_button()->click();
    EXPECT_TRUE(switch_button()->isChecked());
    EXPECT_EQ(switch_button()->text(), "收起");
    // The short wait lets the new size reach the list before its rows are measured.
    m_panel.resize(notification_panel::kWidth, 245);
    QTest::qWait(50);
    const QRect first = list()->visualRect(list()->model()->index(0, 0));
    const QRect second = list()->visualRect(list()->model()->index(1, 0));
    EXPECT_EQ(first.height(), 40);
    EXPECT_EQ(second.height(), 40);
    EXPECT_EQ(list()->spacing(), 10);
    const QImage shot = VLTest::save_screenshot(&m_panel, "requests");
    EXPECT_EQ(shot.width() / shot.devicePixelRatio(), 330);
    // A point 3 pixels in and halfway down the 40-pixel row, scaled because the image is in device
    // pixels.
    const QPoint inRow = row(0)->mapTo(&m_panel, QPoint(3, 20)) * shot.devicePixelRatio();
    EXPECT_EQ(QColor(shot.pixel(inRow)), QColor(79, 193, 176));

    m_panel.on_new_perm_request_received(4, "u4");
    QTest::qWait(50);
    // Four rows want more than the list's limit: it stops there and scrolls without a bar.
    EXPECT_GT(list()->sizeHint().height(), notification_listview::kMaxHeight);
    EXPECT_LE(list()->height(), notification_listview::kMaxHeight);
    EXPECT_GT(list()->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(list()->verticalScrollBar()->isVisible());

    // Row 0 is request 1. Three stay open, so the list remains unfolded and the button keeps its
    // caption.
    answer(0, "拒绝")->click();
    ASSERT_TRUE(VLTest::wait_until([] { return received(kReview); }));
    EXPECT_TRUE(form_of(kReview).endsWith("&meetingSpeakerRequestId=1&reviewStatus=2"));
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(switch_button()->text(), "收起");
    // Requests 2 and 3 are row 0 in their turn. That leaves request 4 alone, and the panel returns
    // to its form for one request: no counter, the switch unchecked, the list open.
    answer(0, "拒绝")->click();
    answer(0, "拒绝")->click();
    EXPECT_TRUE(switch_button()->isHidden());
    EXPECT_FALSE(switch_button()->isChecked());
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(row(0)->text(), "\"Dee\"申请发言");
    answer(0, "同意")->click();
    EXPECT_FALSE(m_panel.isVisible());
}

}  // namespace
