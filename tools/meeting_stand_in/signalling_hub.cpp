/*
 * Keeps who is logged in to signalling and which channels they are in, and tells channel members
 * about each other. Frames enter through received, which takes a login from anyone but passes the
 * other commands on just for a connection that login has put in m_members. join, leave and closed
 * change that connection's channel set and announce the change through tell_channel. Membership
 * ends with the connection or a logout, while the uids in m_uids outlive both, so an account that
 * returns gets its old number.
 */
#include "signalling_hub.h"

#include "conference_secrets.h"
#include "media_relay.h"
#include "stand_in_server.h"

namespace velorin_tools {

using json = nlohmann::json;

signalling_hub::signalling_hub(media_relay& relay) : m_relay(relay) {}

void signalling_hub::received(const std::shared_ptr<peer>& client, const std::string& text) {
    const json frame = json::parse(text, nullptr, false);
    // With exceptions turned off, unparsable text becomes a discarded value. That is not an
    // object, so it is dropped here along with frames of the wrong shape.
    if (!frame.is_object() || !frame.value("command", json()).is_string() ||
        !frame.value("params", json()).is_array())
        return;
    const std::string command = frame["command"];
    const json& params = frame["params"];
    auto param = [&](size_t i) {
        return i < params.size() && params[i].is_string() ? params[i].get<std::string>()
                                                          : std::string();
    };
    if (command == "signalling_login") return login(client, param(0), param(1));
    // A command before login gets no answer at all. The entry's reference stays valid inside join
    // and leave, since neither adds nor removes members.
    const auto found = m_members.find(client);
    if (found == m_members.end()) return;
    if (command == "signalling_join") {
        join(client, found->second, param(0));
    } else if (command == "signalling_leave") {
        leave(client, found->second, param(0));
    } else if (command == "signalling_logout") {
        // The entry goes first, then the reply. The WebSocket itself stays open, so the client may
        // log in again, and the later end of the connection finds no entry and does nothing.
        closed(client);
        client->send(json{{"signalling", "logout"}}.dump());
    }
}

nlohmann::json signalling_hub::control(const json& command) const {
    // Null tells the server's control chain that the command belongs to another part.
    if (command.value("cmd", "") != "signallingUids") return nullptr;
    return {{"ok", true}, {"uids", m_uids}};
}

void signalling_hub::login(const std::shared_ptr<peer>& client, const std::string& account,
                           const std::string& token) {
    if (account.empty() || token != signalling_token(account)) {
        client->send(json{{"signalling", "login"}, {"ok", false}, {"code", 1}}.dump());
        return;
    }
    // The first account gets 1001, the next new one 1002; a repeated login finds its number here
    // and uses up no new one.
    auto uid = m_uids.find(account);
    if (uid == m_uids.end()) uid = m_uids.emplace(account, m_nextUid++).first;
    m_members[client] = {account, uid->second, {}};
    client->send(
        json{{"signalling", "login"}, {"ok", true}, {"uid", uid->second}, {"relay", m_relay.port()}}
            .dump());
}

void signalling_hub::join(const std::shared_ptr<peer>& client, member& joining,
                          const std::string& channel) {
    if (channel.empty()) {
        client->send(json{{"signalling", "joinFailed"}, {"channel", channel}, {"code", 1}}.dump());
        return;
    }
    // The list leaves out the joining connection. The joiner hears "joined", then the list, before
    // the others hear "userJoined".
    json members = json::array();
    for (const auto& [other, present] : m_members)
        if (other != client && present.channels.count(channel))
            members.push_back({{"account", present.account}, {"uid", present.uid}});
    joining.channels.insert(channel);
    client->send(json{{"signalling", "joined"}, {"channel", channel}}.dump());
    client->send(
        json{{"signalling", "members"}, {"channel", channel}, {"members", members}}.dump());
    tell_channel(client, channel,
                 {{"signalling", "userJoined"},
                  {"channel", channel},
                  {"account", joining.account},
                  {"uid", joining.uid}});
}

void signalling_hub::leave(const std::shared_ptr<peer>& client, member& leaving,
                           const std::string& channel) {
    // Leaving a channel that was not joined erases nothing and so sends nothing, neither to the
    // client nor to the channel.
    if (!leaving.channels.erase(channel)) return;
    client->send(json{{"signalling", "left"}, {"channel", channel}}.dump());
    tell_channel(client, channel,
                 {{"signalling", "userLeft"},
                  {"channel", channel},
                  {"account", leaving.account},
                  {"uid", leaving.uid}});
}

void signalling_hub::closed(const std::shared_ptr<peer>& client) {
    const auto found = m_members.find(client);
    if (found == m_members.end()) return;
    // A copy, because the entry is erased next: the searches below must not find this connection
    // and take it for another login.
    const member gone = found->second;
    m_members.erase(found);
    // A login of the same account that joined again meanwhile (the old connection's end arriving
    // late) keeps the account in its channels.
    const auto still_in = [&](const std::string& channel) {
        for (const auto& [other, present] : m_members)
            if (present.account == gone.account && present.channels.count(channel)) return true;
        return false;
    };
    for (const auto& channel : gone.channels)
        if (!still_in(channel))
            tell_channel(client, channel,
                         {{"signalling", "userLeft"},
                          {"channel", channel},
                          {"account", gone.account},
                          {"uid", gone.uid}});
    // Unless another login of the account still holds its uid.
    for (const auto& [other, present] : m_members)
        if (present.uid == gone.uid) return;
    // Media goes by uid, not by connection, so it ends with the last login that holds the uid.
    m_relay.drop(gone.uid);
}

void signalling_hub::tell_channel(const std::shared_ptr<peer>& from, const std::string& channel,
                                  const json& message) {
    // Serialised once, as the same text goes to each receiver.
    const std::string text = message.dump();
    for (const auto& [other, present] : m_members)
        if (other != from && present.channels.count(channel)) other->send(text);
}

}  // namespace velorin_tools
