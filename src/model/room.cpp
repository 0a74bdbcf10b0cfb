#include "model/room.h"

namespace mardusk::velorin::model {

namespace {

bool same_id(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

room::room(QObject* parent) : QObject(parent) {}

void room::set_subject(const QString& subject) {
    if (subject == m_subject) return;
    m_subject = subject;
    emit subject_changed(subject);
}

void room::set_invitation_code(const QString& code) {
    if (code == m_invitationCode) return;
    m_invitationCode = code;
    emit invitation_code_changed(code);
}

void room::add_user(QSharedPointer<user> member) {
    m_users.append(member);
    emit user_added(member->account_id(), member->session_id());
}

void room::remove_user(QSharedPointer<user> member) {
    m_users.removeOne(member);
    emit user_removed(member->account_id(), member->session_id());
}

QSharedPointer<user> room::find_user(const QString& accountId) const {
    for (const auto& member : m_users)
        if (same_id(member->account_id(), accountId)) return member;
    return {};
}

QSharedPointer<user> room::find_user_by_session(const QString& sessionId) const {
    for (const auto& member : m_users)
        if (same_id(member->session_id(), sessionId)) return member;
    return {};
}

QSharedPointer<user> room::find_or_clone_user(const QString& accountId) const {
    QSharedPointer<user> first;
    for (const auto& member : m_users) {
        if (!same_id(member->account_id(), accountId)) continue;
        if (member->session_id().isEmpty()) return member;
        if (!first) first = member;
    }
    return first ? first->clone() : first;
}

void room::clear_roles() {
    for (const auto& member : m_users) member->set_role(0);
}

}  // namespace mardusk::velorin::model
