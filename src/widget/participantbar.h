#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <map>

class QScrollArea;
class QVBoxLayout;

namespace mardusk::velorin::model {
class user;
}

namespace mardusk::velorin::service {
class meetingsvc;
}

namespace mardusk::velorin::widget {

class MeetHeadInfo;

// The scrollable column of participant tiles in the meeting window's left board, one tile per
// account; it passes the conference's status codes to the tile concerned.
class ParticipantBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileSpacing = 10;

    // The tiles' actions and notices go through the given meeting service, by default the
    // program's.
    explicit ParticipantBar(QWidget* parent, service::meetingsvc* meeting = nullptr);

    void add_user(const QSharedPointer<model::user>& user);
    void add_users(const QList<QSharedPointer<model::user>>& users);
    MeetHeadInfo* find_tile(const QString& accountId) const;
    // Whether a tile of someone other than the account shows, for the user to click.
    bool shows_anyone_but(const QString& accountId) const;
    void update_head_status(const QString& accountId, int code);
    void update_users(const QList<QSharedPointer<model::user>>& users);
    const QString& host_id() const { return m_hostId; }

signals:
    void profile_requested(QString userId);

public slots:
    void cancalSpeaker();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    service::meetingsvc* m_meeting;
    std::map<QString, MeetHeadInfo*> m_tiles;
    QString m_hostId;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_tileLayout;
};

}  // namespace mardusk::velorin::widget
