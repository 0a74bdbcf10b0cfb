#include "app/app_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QWebSocket>

#include <memory>

using VLTest::AppWorld;

namespace {

// A front-end as the meeting service's stand-in sees it: it listens for its account's events.
class FrontEnd {
public:
    // Both handlers are connected before open(), so neither signal can be missed. Everything after
    // that happens in the event loop: a new FrontEnd is not registered yet when the constructor
    // returns.
    explicit FrontEnd(const QString& account) {
        // A message without a "meetingNotice" object still appends an empty object, so the size of
        // frames counts text messages, not just notices.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            frames << QJsonDocument::fromJson(text.toUtf8())
                          .object()
                          .value("meetingNotice")
                          .toObject();
        });
        // Registration waits for the handshake, as text cannot be sent on an unconnected socket.
        // The account is captured by value because the constructor's argument may be gone by then.
        QObject::connect(&m_socket, &QWebSocket::connected, [this, account] {
            m_socket.sendTextMessage(
                QString(R"({"command":"meeting_front_end","params":["%1"]})").arg(account));
        });
        m_socket.open(
            QUrl(QString("ws://127.0.0.1:%1/websocket").arg(AppWorld::get().stand_in().port())));
    }

    // In order of arrival. Declared before the socket and so destroyed after it, which keeps the
    // list alive as long as the handler that appends to it.
    QList<QJsonObject> frames;

private:
    QWebSocket m_socket;
};

class MeetingEventsTest : public VLTest::AppTest {
protected:
    // The reply's "result" of a call to the stand-in: a form POST, or a GET with the query.
    QJsonObject call(const QString& path, const QString& form, bool post = true) {
        QUrl url(QString("http://127.0.0.1:%1").arg(AppWorld::get().stand_in().port()));
        url.setPath(path);
        if (!post) url.setQuery(form);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply =
            post ? m_network.post(request, form.toUtf8()) : m_network.get(request);
        // EXPECT, since ASSERT cannot be used in a method that returns a value. After a timeout
        // the failure is recorded and whatever has arrived is parsed.
        EXPECT_TRUE(VLTest::wait_until([reply] { return reply->isFinished(); }));
        // Unreadable JSON or an absent "result" ends as an empty object, so a failed call shows up
        // as wrong values in the caller's checks.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value("result").toObject();
    }
    // A demo login for the account: its session id.
    QString login(const QString& account) {
        return call("/Demo/session", "accountId=" + account, false).value("sessionId").toString();
    }
    // More than a read: fetching the board also makes the account a participant, which is what
    // sets off the notice to the host.
    QJsonObject board(const QString& topic, const QString& account) {
        return call("/Demo/board", QString("topicId=%1&accountId=%2").arg(topic, account), false);
    }
    // Compared as a whole object: key order does not matter, but an extra or absent parameter
    // fails the test.
    static QJsonObject frame(const char* method, const QJsonObject& params) {
        return {{"method", method}, {"params", params}};
    }
    // True once that many front-ends listen for their events.
    static bool listening(int count) {
        int seen = 0;
        // Adds 1 for each record whose text holds the registration command; which account sent it
        // is not checked.
        for (const auto& record : AppWorld::get().stand_in().records())
            seen += record.value("text", "").find("meeting_front_end") != std::string::npos;
        return seen >= count;
    }

    QNetworkAccessManager m_network;
};

// Frames by index: the host gets the new participant (0), the permission (1), two requests (2, 3)
// and the role (4); the member gets only the permission (0) and the role (1).
TEST_F(MeetingEventsTest, TheHostHearsRequestsToSpeakAndEveryoneTheNewPresenter) {
    FrontEnd host("ev-host");
    FrontEnd member("ev-member");
    ASSERT_TRUE(VLTest::wait_until([] { return listening(2); }));
    const QString hostSession = login("ev-host");
    const QString memberSession = login("ev-member");

    // The first to fetch a topic's board hosts it; the next one finds both, as a member.
    board("ev", "ev-host");
    const QJsonObject joined = board("ev", "ev-member");
    EXPECT_EQ(joined.value("authorId").toString(), "ev-host");
    const QJsonArray members = joined.value("meetingInfo").toObject().value("members").toArray();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].toObject().value("modeRoleType").toInt(), 12);
    EXPECT_EQ(members[1].toObject().value("accountId").toString(), "ev-member");
    EXPECT_EQ(members[1].toObject().value("modeRoleType").toInt(), 0);
    // The single frame is about ev-member, so the host got no notice of its own entry.
    ASSERT_TRUE(VLTest::wait_until([&] { return host.frames.size() == 1; }));
    EXPECT_EQ(host.frames[0], frame("handle_new_participant", {{"topicId", "ev"},
                                                               {"accountId", "ev-member"},
                                                               {"nickName", "ev-member"},
                                                               {"remark", ""}}));

    call("/MeetingServer/meeting/switchPermission",
         "sessionId=" + hostSession + "&meetingId=ev&on=1");
    const QJsonObject permission =
        frame("set_meeting_permission_mode", {{"topicId", "ev"}, {"actionValue", 1}});
    ASSERT_TRUE(
        VLTest::wait_until([&] { return host.frames.size() == 2 && !member.frames.isEmpty(); }));
    EXPECT_EQ(host.frames[1], permission);
    EXPECT_EQ(member.frames[0], permission);

    // Asked twice: the second is refused, the first accepted.
    for (int i = 0; i < 2; ++i)
        call("/MeetingServer/meeting/requestMeetingSpeaker",
             "sessionId=" + memberSession + "&meetingId=ev");
    ASSERT_TRUE(VLTest::wait_until([&] { return host.frames.size() == 4; }));
    for (int request : {1, 2})
        EXPECT_EQ(host.frames[1 + request].value("params").toObject().value("counterIds"),
                  QJsonArray{"ev-member"});
    // The request's id arrives as actionValue and goes back as meetingSpeakerRequestId. Both names
    // tell what the reviews below will do with each request.
    const int granted = host.frames[2].value("params").toObject().value("actionValue").toInt();
    const int refused = host.frames[3].value("params").toObject().value("actionValue").toInt();
    EXPECT_NE(granted, refused);
    EXPECT_EQ(host.frames[2],
              frame("handle_req_for_presenter", {{"topicId", "ev"},
                                                 {"actionValue", granted},
                                                 {"counterIds", QJsonArray{"ev-member"}}}));
    // The refusal goes first: frame 4 being the new role shows that the refusal sent no notice
    // ahead of it.
    call("/MeetingServer/meeting/reviewSpeakerRequest",
         QString("sessionId=%1&meetingId=ev&meetingSpeakerRequestId=%2&reviewStatus=2")
             .arg(hostSession)
             .arg(refused));
    call("/MeetingServer/meeting/reviewSpeakerRequest",
         QString("sessionId=%1&meetingId=ev&meetingSpeakerRequestId=%2&reviewStatus=1")
             .arg(hostSession)
             .arg(granted));
    const QJsonObject role =
        frame("set_user_role",
              {{"topicId", "ev"}, {"actionValue", 4}, {"counterIds", QJsonArray{"ev-member"}}});
    ASSERT_TRUE(
        VLTest::wait_until([&] { return host.frames.size() == 5 && member.frames.size() == 2; }));
    EXPECT_EQ(host.frames[4], role);
    EXPECT_EQ(member.frames[1], role);
    // The member never heard of the requests.
    EXPECT_EQ(member.frames[0], permission);
}

// The title's clock counts from the meeting's opening: one time for everyone, whenever they come.
TEST_F(MeetingEventsTest, AMeetingOpensOnceForEveryoneWhoComes) {
    // Milliseconds since the epoch do not fit an int, for which toInt() would give its default;
    // hence the way through QVariant.
    const auto opened = [](const QJsonObject& board) {
        return board.value("meetingInfo").toObject().value("openTime").toVariant().toLongLong();
    };
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 first = opened(board("open", "open-host"));
    EXPECT_GE(first, before);
    EXPECT_LE(first, QDateTime::currentMSecsSinceEpoch());
    // Later, by the clock the stand-in reads too.
    ASSERT_TRUE(
        VLTest::wait_until([&] { return QDateTime::currentMSecsSinceEpoch() > first + 50; }));
    // The clock is now more than 50 ms past the first opening, so a time stamped anew would
    // differ.
    EXPECT_EQ(opened(board("open", "open-member")), first);
    EXPECT_EQ(opened(board("open", "open-host")), first);
    // Another meeting opens when its first participant comes.
    EXPECT_GT(opened(board("open-later", "open-member")), first);
}

}  // namespace
