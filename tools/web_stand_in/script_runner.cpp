/*
 * Plays a script of JSON steps against a program on the host link and ends the process with 0 when
 * all have passed, or 1 at the first failure. load() must come before start(), and the link's
 * connected signal sets off the first step. next() then moves on by itself after steps that need
 * no answer; the others leave that to a signal, a timer or a service reply. Received frames are
 * kept in order, so that an expectation can be met by an event that came before it.
 */
#include "script_runner.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>

namespace velorin_tools {

// Takes one JSON object a line and skips blank lines and those starting with "#". Only the form is
// checked here: an unknown step fails when next() reaches it.
bool script_runner::load(const QString& text) {
    for (const QString& line : text.split('\n')) {
        const QString step = line.trimmed();
        if (step.isEmpty() || step.startsWith('#')) continue;
        const QJsonDocument document = QJsonDocument::fromJson(step.toUtf8());
        if (!document.isObject()) {
            print_line("script failed: not a step: " + step);
            return false;
        }
        m_steps << document.object();
    }
    return true;
}

void script_runner::start() {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { fail("no " + m_expected.value("expect").toString() + " in time"); });
    connect(&m_link, &host_link_client::event_received, this, [this](const QJsonObject& frame) {
        m_received << frame;
        check_expectation();
    });
    // Serves both the first connection and a later "connect" step, which itself does not call
    // next().
    connect(&m_link, &host_link_client::connected, this, &script_runner::next);
    connect(&m_link, &host_link_client::disconnected, this, [this] {
        // The link also closes after the script has ended, which must not count as a failure.
        if (m_finished) return;
        // The program went away: nothing is left to drive.
        if (!m_awaiting_disconnect) return fail("the host link closed");
        m_awaiting_disconnect = false;
        next();
    });
    m_link.open();
    m_minutes.open();
}

void script_runner::next() {
    if (++m_current >= m_steps.size()) {
        print_line("script passed");
        // Set before the link is closed, or the disconnected handler would report the closing as a
        // failure.
        m_finished = true;
        m_link.close();
        QCoreApplication::exit(0);
        return;
    }
    const QJsonObject step = m_steps[m_current];
    const QString service = qEnvironmentVariable("VELORIN_WEB_SERVICE");
    // The first key in this chain that the step has decides what it does.
    if (step.contains("send")) {
        m_link.send(step.value("send").toObject());
        next();
    } else if (step.contains("expect")) {
        m_expected = step;
        // The clock and the deadline start before the check, because a frame already received can
        // meet the step at once; a deadline started afterwards would go on running for a step
        // already done.
        m_waiting.start();
        m_deadline.start(step.value("within").toInt(5000));
        check_expectation();
    } else if (step.contains("say")) {
        print_line(step.value("say").toString());
        next();
    } else if (step.contains("longest_wait")) {
        // The step's value is a label: after waits of 12 and 340 ms, {"longest_wait": "slowest"}
        // prints "slowest 340".
        print_line(step.value("longest_wait").toString() + " " + QString::number(m_longestWait));
        next();
    } else if (step.contains("await_file")) {
        await_file(step.value("await_file").toString(), step.value("within").toInt(5000));
    } else if (step.contains("sleep")) {
        QTimer::singleShot(step.value("sleep").toInt(), this, &script_runner::next);
    } else if (step.contains("login")) {
        const QString account = step.value("login").toObject().value("accountId").toString();
        m_service.fetch_session(service, account,
                                [this, account](bool ok, const QJsonObject& session) {
                                    if (!ok) return fail("the meeting service gave no session");
                                    m_meetingEvents.open(account);
                                    m_link.send(meeting_service_client::login_frame(session));
                                    // Goes on without the program's answer; a script that needs
                                    // the login confirmed has to expect its event.
                                    next();
                                });
    } else if (step.contains("enter")) {
        const QJsonObject enter = step.value("enter").toObject();
        m_service.fetch_board(service, enter.value("topicId").toString(),
                              enter.value("accountId").toString(),
                              [this](bool ok, const QJsonObject& board) {
                                  if (!ok) return fail("the meeting service gave no board");
                                  m_link.send({{"method", "enter_mediaboard"}, {"params", board}});
                                  next();
                              });
    } else if (step.contains("disconnect")) {
        // Tells the disconnected handler that this closing is wanted, so it goes on to the next
        // step instead of failing.
        m_awaiting_disconnect = true;  // the next step follows once closed
        m_link.close();
    } else if (step.contains("connect")) {
        m_link.open();  // the next step follows once connected
    } else {
        fail("unknown step " +
             QString::fromUtf8(QJsonDocument(step).toJson(QJsonDocument::Compact)));
    }
}

// Looks for the awaited event among the kept frames, oldest first. The first one of that name
// decides: if the step gives data and it differs, the script fails at once without waiting for
// another. With no match the step stays open until a new frame or the deadline.
void script_runner::check_expectation() {
    if (m_expected.isEmpty()) return;
    const QString event = m_expected.value("expect").toString();
    for (int i = 0; i < m_received.size(); ++i) {
        const QJsonObject frame = m_received[i];
        if (frame.value("event").toString() != event) continue;
        if (m_expected.contains("data") && frame.value("data") != m_expected.value("data"))
            return fail("unexpected data of " + event);
        // Drops the match and all frames before it. With A, B and C kept, expecting B leaves only
        // C, so a later step for A needs a new A.
        m_received = m_received.mid(i + 1);
        // Cleared before next(), which may set a new expectation and come back into this method;
        // the return then keeps the loop off the changed list.
        m_expected = {};
        m_longestWait = std::max(m_longestWait, m_waiting.elapsed());
        m_deadline.stop();
        next();
        return;
    }
}

void script_runner::await_file(const QString& path, int withinMs) {
    // Often enough that the step follows its cue within a frame or two.
    constexpr int kPollMs = 5;
    auto* poll = new QTimer(this);
    QElapsedTimer waited;
    waited.start();
    // The timer's copy of the clock keeps the start time. With a limit of 5000 ms, a look at 4998
    // without the file waits on and one at 5003 fails; a file found at that late look still
    // passes.
    connect(poll, &QTimer::timeout, this, [this, poll, path, waited, withinMs] {
        const bool there = QFile::exists(path);
        if (!there && waited.elapsed() <= withinMs) return;
        poll->stop();
        // The timer is deleted later because its own signal is still running.
        poll->deleteLater();
        if (there)
            next();
        else
            fail("no file " + path + " in time");
    });
    poll->start(kPollMs);
}

void script_runner::fail(const QString& why) {
    // Keeps a closing of the link that follows from being reported as a second failure.
    m_finished = true;
    print_line("script failed: " + why);
    QCoreApplication::exit(1);
}

}  // namespace velorin_tools
