/*
 * Fills a participant from JSON and announces what changed. read_json passes the values through
 * the setters, and those that emit a signal first return if the value is the same as before.
 * Online and role changes are also emitted on the mediaboardsvc and meetingsvc instances with the
 * account id, so the id has to be set before them. A new picture URL goes through httpclient into
 * a file and then through the decoder into m_photo.
 */
#include "model/user.h"

#include "network/httpclient.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/app_paths.h"
#include "util/file_names.h"
#include "util/logger.h"
#include "util/picture_decode.h"

#include <QPointer>

namespace mardusk::velorin::model {

namespace {

// Rooms hold thousands of users: they share one decoded default picture and one logger.
const QImage& default_photo() {
    // Decoded on the first call; the copies in m_photo share these pixels through QImage's
    // implicit sharing.
    static const QImage photo(":/assets/default_avatar.png");
    return photo;
}

const std::shared_ptr<util::logger>& shared_logger() {
    static const auto logger = util::logger::make("user");
    return logger;
}

}  // namespace

user::user(QObject* parent)
    : QObject(parent), m_photo(default_photo()), m_logger(shared_logger()) {}

QSharedPointer<user> user::from_json(const QJsonObject& data) {
    auto made = QSharedPointer<user>::create();
    made->read_json(data);
    return made;
}

void user::read_json(const QJsonObject& data) {
    // The id comes first because set_online sends it in its signal and set_head_pic names the file
    // after it. A missing "accountId" or "nickName" reads as an empty string and clears the field,
    // while the keys tested with contains() leave theirs alone when absent.
    set_account_id(data.value("accountId").toString());
    set_nickname(data.value("nickName").toString());
    if (data.contains("remark")) set_remark(data.value("remark").toString());
    // toInt gives 0 for a value that is not a number, so a JSON true reads as offline.
    if (data.contains("isOnline")) set_online(data.value("isOnline").toInt() != 0);
    if (data.contains("headPic")) set_head_pic(data.value("headPic").toString());
    if (data.contains("companyName")) set_company_name(data.value("companyName").toString());
    if (data.contains("honor")) set_job_title(data.value("honor").toString());
}

void user::set_nickname(const QString& nickname) {
    if (nickname == m_nickname) return;
    m_nickname = nickname;
    emit username_changed();
}

void user::set_company_name(const QString& name) {
    if (name == m_companyName) return;
    m_companyName = name;
    emit companyname_changed();
}

void user::set_job_title(const QString& title) {
    if (title == m_jobTitle) return;
    m_jobTitle = title;
    emit jobtitle_changed();
}

void user::set_online(bool online) {
    if (online == m_online) return;
    m_logger->debug(QString("user %1[%2] online status changed to: %3")
                        .arg(m_accountId, m_nickname)
                        .arg(online ? 1 : 0));
    // Stored before the signals go out, so a directly connected slot that asks is_online() gets
    // the new state.
    m_online = online;
    emit online_status_changed();
    emit service::mediaboardsvc::instance()->on_user_online_status_changed(m_accountId, online);
}

void user::set_role(unsigned role) {
    // The whole mask is compared: going from 4 (presenter) to 12 (presenter and host) signals,
    // though is_presenter() stays true.
    if (role == m_role) return;
    m_role = role;
    emit role_changed();
    emit service::meetingsvc::instance()->on_user_role_changed(m_accountId, static_cast<int>(role));
}

void user::set_head_pic(const QString& url) {
    if (url == m_headPic) return;
    // Stored before the transfer ends, so setting the same URL again starts no second download,
    // even after a failed one.
    m_headPic = url;
    // Named after the account and not the URL, so a later picture of the same account replaces the
    // file.
    const QString target = util::avatar_dir() + util::id_file_name(m_accountId);
    // A reply that comes after the user is gone finds nothing to change.
    QPointer<user> self(this);
    network::httpclient::instance()->download_file(
        target, url,
        [self](QString path) {
            if (self) self->reload_profile_photo(path);
        },
        {}, util::kMaxPictureBytes);
}

void user::reload_profile_photo(const QString& filepath) {
    util::load_picture_later(filepath, QSize(kPhotoSide, kPhotoSide), this,
                             [this](const QImage& photo) {
                                 if (photo.isNull()) return;
                                 m_photo = photo;
                                 emit profile_photo_changed();
                             });
}

QSharedPointer<user> user::clone() const {
    // The members are copied directly: the setters would emit on the services and set_head_pic
    // would start another download. A picture that arrives later changes the original alone.
    auto copy = QSharedPointer<user>::create();
    copy->m_accountId = m_accountId;
    copy->m_nickname = m_nickname;
    copy->m_remark = m_remark;
    copy->m_headPic = m_headPic;
    copy->m_photo = m_photo;
    copy->m_role = m_role;
    copy->m_invited = m_invited;
    copy->m_companyName = m_companyName;
    copy->m_jobTitle = m_jobTitle;
    return copy;
}

}  // namespace mardusk::velorin::model
