/*
 * Holds the users twice, in a list in the order they were added and in a hash by case-folded
 * account id for quick lookup; add_user and remove_user change both together. One account may have
 * several users. Lookup by session still walks the list. Signals go out after the state is
 * updated, so listeners read the new values.
 */
#include "model/room.h"

namespace mardusk::velorin::model {

namespace {

bool same_id(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Ids that compare equal ignoring case have one key.
QString account_key(const QString& accountId) {
    return accountId.toCaseFolded();
}

}  // namespace

room::room(QObject* parent) : QObject(parent) {}

void room::set_subject(const QString& subject) {
    // An unchanged value emits nothing, so a listener that sets it again starts no loop.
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
    m_byAccount[account_key(member->account_id())].append(member);
    emit user_added(member->account_id(), member->session_id());
}

// The pointer is taken by value, so the user outlives its removal from both lists and its ids can
// still go into the signal.
void room::remove_user(QSharedPointer<user> member) {
    if (m_users.removeOne(member)) {
        const QString key = account_key(member->account_id());
        auto same = m_byAccount.find(key);
        same->removeOne(member);
        // No empty list stays behind: find_user and find_or_clone_user call front() on the list
        // they find.
        if (same->isEmpty()) m_byAccount.erase(same);
    }
    emit user_removed(member->account_id(), member->session_id());
}

QSharedPointer<user> room::find_user(const QString& accountId) const {
    const auto same = m_byAccount.constFind(account_key(accountId));
    return same == m_byAccount.constEnd() ? QSharedPointer<user>() : same->front();
}

QSharedPointer<user> room::find_user_by_session(const QString& sessionId) const {
    for (const auto& member : m_users)
        if (same_id(member->session_id(), sessionId)) return member;
    return {};
}

QSharedPointer<user> room::find_or_clone_user(const QString& accountId) const {
    const auto same = m_byAccount.constFind(account_key(accountId));
    if (same == m_byAccount.constEnd()) return {};
    for (const auto& member : *same)
        if (member->session_id().isEmpty()) return member;
    return same->front()->clone();
}

void room::clear_roles() {
    for (const auto& member : m_users) member->set_role(0);
}

}  // namespace mardusk::velorin::model
