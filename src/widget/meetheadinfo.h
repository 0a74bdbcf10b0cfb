#pragma once

#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

class QNetworkReply;
class QVBoxLayout;

namespace mardusk::velorin::model {
class user;
}

namespace mardusk::velorin::service {
class meetingsvc;
}

namespace mardusk::velorin::widget {

// The picture label of a tile: a release is a click.
class VLMeetSelfLabel : public QLabel {
    Q_OBJECT
public:
    VLMeetSelfLabel() = default;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One participant's tile: a round head picture with a role badge, lit while online, and a mark
// for a closed or speaking microphone. It follows role and permission changes once its picture
// has loaded.
class VLMeetHeadInfoWidget;

class MeetHeadInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 40;
    // The head picture is cached as a 200 x 200 circle.
    static constexpr int kCachedSide = 200;
    // The composed picture, which the label scales into the tile.
    static constexpr int kPictureSide = 53;

    // The participant actions and notices go through the given meeting service.
    MeetHeadInfo(QWidget* parent, service::meetingsvc* meeting);

    void set_from_user(const QSharedPointer<model::user>& user);
    void refresh_from_user(const QSharedPointer<model::user>& user);
    void apply_status(int code);
    // Opens the participant card in the given mode; its choices come back as this tile's
    // requests.
    VLMeetHeadInfoWidget* open_card(int mode);

    const QString& user_id() const { return m_userId; }
    const QJsonObject& record() const { return m_record; }
    bool is_online() const { return m_online; }
    bool mic_open() const { return m_micOpen; }
    bool is_speaking() const { return m_isSpeaking; }
    const QString& head_file() const { return m_headFile; }
    // The badge resource the last render used.
    const QString& badge() const { return m_badge; }
    const QImage& picture() const { return m_picture; }

    // The cache file of an account's head picture: "origin<id>" for a plain id, else named by the
    // id's MD5 so that no id reaches outside the cache folder.
    static QString head_file_for(const QString& userId);

signals:
    void updateheadPic();
    void cancelSpeaker();
    // The user's profile card is wanted.
    void profile_requested(QString userId);

public slots:
    void user_role_changed(QString userid, int role);
    void user_perm_mode_changed(bool enabled);
    void user_label_clicked();
    void loadWebhead(QNetworkReply* pReplay);
    void show_webhead(const QImage& image);
    void sltHurryUp();
    void sltRemoveNumber(bool bRet);
    void sltSetToBeKeySpeaker();
    void sltCancelBeSpeaker();
    void handle_kickout(QString userid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(const QSharedPointer<model::user>& user);
    void request_head_picture();
    void render();
    void overlay(const QImage& image, int x, int y);

    service::meetingsvc* m_meeting;
    QJsonObject m_record;
    bool m_online = false;
    bool m_presenter = false;
    bool m_host = false;
    bool m_micOpen = true;
    bool m_micOpenSaved = true;
    bool m_isSpeaking = false;
    int m_micX = 1;
    int m_micY = 1;
    int m_role = 0;
    QString m_headFile;
    QString m_headPicUrl;
    QString m_userId;
    QString m_nickname;
    QVBoxLayout* m_layout;
    QImage m_picture;
    QImage m_micClosed;
    QImage m_speaking;
    QString m_badge;
    VLMeetSelfLabel* m_label;
    QPointer<VLMeetHeadInfoWidget> m_card;
};

}  // namespace mardusk::velorin::widget
