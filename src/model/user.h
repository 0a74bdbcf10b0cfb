#pragma once

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::model {

// Role bits of a participant; other bits are kept as they come.
enum user_role : unsigned {
    role_invitee = 1,
    role_presenter = 4,
    role_host = 8,
};

// One participant of the room, always held by QSharedPointer. Lives on the GUI thread.
class user : public QObject {
    Q_OBJECT
public:
    // The photo is kept no larger than the largest place that shows it (the profile card).
    static constexpr int kPhotoSide = 320;

    explicit user(QObject* parent = nullptr);
    // A participant from the JSON that the front-end, the engine and the meeting server send
    // (see read_json).
    static QSharedPointer<user> from_json(const QJsonObject& data);
    // Takes "accountId" and "nickName"; "remark", "headPic", "companyName", "honor" and
    // "isOnline" (a number, non-zero when online) when present. The head picture's download
    // starts.
    void read_json(const QJsonObject& data);

    QString account_id() const { return m_accountId; }
    QString nickname() const { return m_nickname; }
    QString remark() const { return m_remark; }
    QString head_pic() const { return m_headPic; }
    QImage profile_photo() const { return m_photo; }
    QString session_id() const { return m_sessionId; }
    QString company_name() const { return m_companyName; }
    QString job_title() const { return m_jobTitle; }
    bool is_invited() const { return m_invited; }
    bool is_online() const { return m_online; }
    unsigned role() const { return m_role; }
    bool is_presenter() const { return (m_role & role_presenter) != 0; }
    bool is_host() const { return (m_role & role_host) != 0; }

    void set_account_id(const QString& id) { m_accountId = id; }
    void set_remark(const QString& remark) { m_remark = remark; }
    void set_session_id(const QString& id) { m_sessionId = id; }
    void set_invited(bool invited) { m_invited = invited; }
    void set_nickname(const QString& nickname);
    void set_company_name(const QString& name);
    void set_job_title(const QString& title);
    void set_online(bool online);
    void set_role(unsigned role);
    // Downloads the picture into the avatar folder; the photo changes once it decodes. A picture
    // that is too large to download or decode leaves the photo as it was.
    void set_head_pic(const QString& url);

    // The same participant without its session: offline, no session id.
    QSharedPointer<user> clone() const;

signals:
    void username_changed();
    void profile_photo_changed();
    void online_status_changed();
    void role_changed();
    void jobtitle_changed();
    void companyname_changed();

private slots:
    void reload_profile_photo(const QString& filepath);

private:
    QString m_accountId;
    QString m_nickname;
    QString m_remark;
    QString m_headPic;
    QImage m_photo;
    QString m_sessionId;
    QString m_companyName;
    QString m_jobTitle;
    bool m_invited = false;
    bool m_online = false;
    unsigned m_role = 0;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::model
