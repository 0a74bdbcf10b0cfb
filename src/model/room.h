#pragma once

#include "model/user.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace mardusk::velorin::model {

// The meeting room of the open board and its participants. Lives on the GUI thread. Rooms of
// tens of thousands of participants are looked up by account in constant time: a user's account
// id does not change once it is in a room.
class room : public QObject {
    Q_OBJECT
public:
    explicit room(QObject* parent = nullptr);

    QString topic_id() const { return m_topicId; }
    QString room_id() const { return m_roomId; }
    QString subject() const { return m_subject; }
    QString invitation_code() const { return m_invitationCode; }
    bool permission_mode() const { return m_permissionMode; }
    qint64 open_time() const { return m_openTime; }
    QString node_id() const { return m_nodeId; }
    QString node_name() const { return m_nodeName; }
    QString author_id() const { return m_authorId; }
    bool support_live_stream() const { return m_supportLiveStream; }
    QList<QSharedPointer<user>> users() const { return m_users; }

    void set_topic_id(const QString& id) { m_topicId = id; }
    void set_room_id(const QString& id) { m_roomId = id; }
    void set_author_id(const QString& id) { m_authorId = id; }
    void set_node_id(const QString& id) { m_nodeId = id; }
    void set_node_name(const QString& name) { m_nodeName = name; }
    void set_permission_mode(bool on) { m_permissionMode = on; }
    void set_open_time(qint64 time) { m_openTime = time; }
    void set_support_live_stream(bool on) { m_supportLiveStream = on; }
    void set_subject(const QString& subject);
    void set_invitation_code(const QString& code);

    void add_user(QSharedPointer<user> member);
    void remove_user(QSharedPointer<user> member);
    // Account and session ids compare ignoring letter case; null when none matches.
    QSharedPointer<user> find_user(const QString& accountId) const;
    QSharedPointer<user> find_user_by_session(const QString& sessionId) const;
    // The first user of that account without a session id, else a copy of the first (not put
    // into the room), else null.
    QSharedPointer<user> find_or_clone_user(const QString& accountId) const;
    QSharedPointer<user> author() const { return find_user(m_authorId); }
    void clear_roles();

signals:
    void subject_changed(QString subject);
    void invitation_code_changed(QString code);
    void user_added(QString uid, QString sid);
    void user_removed(QString uid, QString sid);

private:
    QString m_topicId;
    QString m_roomId;
    QString m_subject;
    QString m_invitationCode;
    bool m_permissionMode = false;
    qint64 m_openTime = 0;
    QString m_nodeId;
    QString m_nodeName;
    QString m_authorId;
    bool m_supportLiveStream = false;
    QList<QSharedPointer<user>> m_users;
    // The users of each account (its case-folded id), in list order.
    QHash<QString, QList<QSharedPointer<user>>> m_byAccount;
};

}  // namespace mardusk::velorin::model
