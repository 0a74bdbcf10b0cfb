#pragma once

#include <QJsonObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;

namespace mardusk::velorin::view {
class meeting_minutes_view;
}

namespace velorin_tools {
class minutes_book;
}

namespace VLTest {

// Participants of one meeting's minutes in this process, each with a view, model and service of
// its own, on two roads to the stand-in's minutes book as the server: commands and notices on
// one (the host link), list requests and replies on the other (REST). Nothing travels by itself:
// the test says when the server takes the next message a participant sent on a road, and when a
// participant hears the next one the server sent it there. So it chooses the order in which the
// server applies the commands, when it makes each list, and when each participant learns of
// them; each road keeps its messages in order, as a connection does, and one road may overtake
// the other. The server answers every command to every participant, as the stand-in does.
class MinutesMeeting {
public:
    using view = mardusk::velorin::view::meeting_minutes_view;
    // To the server: a command, or a list request with the reply's receiver. To a
    // participant: a notice, or a list reply with its receiver.
    struct message {
        nlohmann::json command;
        std::function<void(QJsonObject)> reply;
        QJsonObject body;
        // For a notice to the participant whose command it answers: that command's place among
        // those the server took.
        int answers = -1;
    };

    // The participants' views show the minutes once `settle` has run.
    MinutesMeeting(int participants, const nlohmann::json& minutes);
    ~MinutesMeeting();

    int size() const { return static_cast<int>(m_participants.size()); }
    view& of(int participant) const;
    // The server takes the participant's next command; false when none waits.
    bool serve(int participant);
    // The participant hears the next notice the server sent it; false when none waits.
    bool deliver(int participant);
    // The server makes the list the participant asked for next; false when none waits.
    bool serve_list(int participant);
    // The participant gets the next list made for it; false when none waits.
    bool deliver_list(int participant);
    // Everything waiting for the participant arrives at once, as frames read together do.
    void deliver_burst(int participant);
    // The server's notice reaches the participant after everything sent to it before.
    void hear(int participant, const QJsonObject& notice);
    bool idle() const;
    // Until nothing travels, the server and the participants take turns.
    void settle();
    // The server refuses the next command of that name.
    void fail_next(const std::string& command);
    // The participant's host link drops: what it sent before reaches the server, the notices on
    // their way to it and those sent while it is down are lost, and commands it sends then never
    // leave. Restored, the link tells its participant so.
    void drop_link(int participant);
    void restore_link(int participant);
    // What the server took so far: commands, and list requests.
    int commands_served() const { return m_commands; }
    int lists_served() const { return m_lists; }
    // Commands the server refused that are not sent again: all but topics' creations.
    int refusals_undone() const;
    // Refused edits the participant was told of.
    int told(int participant) const;
    // Of the participant's edits the server refused or that never left: how many it must tell,
    // and how many more it may (their answers lost, or a later edit carrying their text).
    std::pair<int, int> refusals_to_tell(int participant) const;
    // A text a participant sent (a topic's creation or its new name) that is neither on the
    // server nor replaced there by a later edit, nor refused; or a participant told of more or
    // fewer refused edits than the server refused it and it had to tell. Empty when there is
    // none.
    QString lost_text() const;

    nlohmann::json server_minutes() const;
    // "name(child,child),name" texts.
    QString server_outline() const;
    QString outline(int participant) const;
    // Where the participant's outline first differs from the server's down to the deepest
    // level an outline keeps, as a path of names with rows; empty when they are equal.
    QString first_difference(int participant) const;
    // The server's topics below the deepest level an outline keeps.
    int left_out() const;

    // The editor open in the participant's outline, if any.
    QLineEdit* editor(int participant) const;
    // Opens the editor of the topic at the path of rows, the cursor at `cursor` (-1: the end).
    QLineEdit* edit(int participant, std::vector<int> rows, int cursor = -1);
    // The topic at the path of rows, removed as the outline's "删除当前主题" menu removes it.
    void delete_by_menu(int participant, std::vector<int> rows);

private:
    struct participant;
    // A command as the server took it, in the order taken.
    struct served {
        int from;
        std::string command;
        std::string id;
        std::string name;
        bool applied;
        // The creation of the minutes themselves.
        bool minutes;
        // Its answer reached the participant.
        bool answered = true;
        // Never sent: the participant's link was down. Its participant refuses it itself.
        bool unsent = false;
    };

    static served taken(int from, const nlohmann::json& command);

    static bool undone(const served& one);
    // A later command of the same participant about the same topic was taken that may carry
    // the topic's text or take it away (no move).
    bool followed(size_t at) const;
    // Hands the notice to every participant whose link is up.
    void relay(int from, const nlohmann::json& notice);
    // Hands the participant's next message over, its effects left to the event loop.
    bool hand_over(int participant);
    bool hand_over_list(int participant);

    std::unique_ptr<velorin_tools::minutes_book> m_book;
    std::vector<std::unique_ptr<participant>> m_participants;
    int m_commands = 0;
    int m_lists = 0;
    std::vector<served> m_served;
};

// Minutes as the tests write them.
namespace minutes_json {
// The minutes "Weekly" (id "r") holding the topics.
nlohmann::json minutes(nlohmann::json topics);
// A topic of that name, its id "id-" and the name.
nlohmann::json topic(const char* name, nlohmann::json subs = nlohmann::json::array());
// D1 holding D2 and so on down to the given level: a list of one topic.
nlohmann::json chain(int levels);
}  // namespace minutes_json

}  // namespace VLTest
