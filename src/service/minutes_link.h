#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QObject;

namespace mardusk::velorin::service {

class api_svc_base;

// The road of one participant's minutes: whose edits they are, how a command and the list
// request reach the server, and how the server's notices come back. The program has one road,
// the host's; tests put several participants into one process, each on a road of its own.
class minutes_link {
public:
    using reply = std::function<void(QJsonObject)>;

    virtual ~minutes_link() = default;

    virtual QString session_id() const = 0;
    // The meeting node the minutes hang on.
    virtual QString node_id() const = 0;
    // False when nothing carries the command to the server now: it is lost.
    virtual bool send_command(const QString& frame) = 0;
    // Posts the list request's form body; `done` gets the REST reply.
    virtual void request_list(const QString& body, reply done) = 0;
    // Every notice relayed from the server goes to `receive` for as long as `context` lives.
    virtual void listen(QObject* context, std::function<void(QJsonObject)> receive) = 0;
    // `restored` runs whenever the road to the server comes back after a drop, for as long as
    // `context` lives; notices sent while it was down were lost. A road that never drops never
    // calls it.
    virtual void on_restored(QObject* context, std::function<void()> restored);
};

// The program's road: the board service's session and meeting node, the host link both ways and
// the meeting server's REST for the list.
class host_minutes_link : public minutes_link {
public:
    explicit host_minutes_link(api_svc_base& rest) : m_rest(rest) {}

    QString session_id() const override;
    QString node_id() const override;
    bool send_command(const QString& frame) override;
    void request_list(const QString& body, reply done) override;
    void listen(QObject* context, std::function<void(QJsonObject)> receive) override;
    void on_restored(QObject* context, std::function<void()> restored) override;

private:
    api_svc_base& m_rest;
};

}  // namespace mardusk::velorin::service
