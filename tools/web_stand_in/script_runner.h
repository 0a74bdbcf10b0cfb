#pragma once

#include "host_link_client.h"
#include "meeting_events_relay.h"
#include "meeting_service_client.h"
#include "minutes_relay.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

namespace velorin_tools {

// Runs a script of JSON lines against the host link, one step at a time:
//   {"send": {<method frame>}}                    sends the frame
//   {"expect": "<event>", "within": ms, "data": v} waits for that event (and data, if given)
//   {"sleep": ms}
//   {"await_file": "<path>", "within": ms}        waits until that file exists: a test's cue
//   {"say": "<text>"}                              prints the line, for a test to follow
//   {"longest_wait": "<text>"}                     prints "<text> <ms>": the longest any
//                                                 expectation so far waited for its event
//   {"login": {"accountId": a}}                   a session from the meeting service, then "login";
//                                                 from then on the account's meeting events
//   {"enter": {"topicId": t, "accountId": a}}     the service's board data, "enter_mediaboard"
//   {"disconnect": true} / {"connect": true}      closes or opens the host link
// Lines that are empty or start with '#' are skipped. The meeting service is at
// VELORIN_WEB_SERVICE. Ends with "script passed" or "script failed: <why>" (also when the host
// link closes unbidden) and exit code 0 or 1.
class script_runner : public QObject {
    Q_OBJECT
public:
    // The script's text; false (after printing why) when a line is not a JSON object.
    bool load(const QString& text);
    void start();

private:
    void next();
    void fail(const QString& why);
    void check_expectation();
    void await_file(const QString& path, int withinMs);

    host_link_client m_link;
    meeting_service_client m_service;
    minutes_relay m_minutes{m_link};
    meeting_events_relay m_meetingEvents{m_link};
    QList<QJsonObject> m_steps;
    int m_current = -1;
    QList<QJsonObject> m_received;
    QJsonObject m_expected;
    QTimer m_deadline;
    QElapsedTimer m_waiting;
    qint64 m_longestWait = 0;
    bool m_awaiting_disconnect = false;
    bool m_finished = false;
};

}  // namespace velorin_tools
