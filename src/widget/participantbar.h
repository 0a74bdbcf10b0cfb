#pragma once

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <deque>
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
// account; it passes the conference's status codes to the tile concerned. Tiles are made only
// for the participants the column shows and a few screens ahead: the others wait, in order, with
// their latest status, until the column is scrolled towards them, so that a room of thousands
// costs a screenful of tiles.
class ParticipantBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileSpacing = 10;
    // Tiles made beyond the last one in view.
    static constexpr int kTilesAhead = 20;

    // The tiles' actions and notices go through the given meeting service, by default the
    // program's.
    explicit ParticipantBar(QWidget* parent, service::meetingsvc* meeting = nullptr);

    // A participant not yet shown nor waiting: its tile now, or once the column wants it.
    void add_user(const QSharedPointer<model::user>& user);
    void add_users(const QList<QSharedPointer<model::user>>& users);
    MeetHeadInfo* find_tile(const QString& accountId) const;
    // Whether a tile of someone other than the account shows, for the user to click.
    bool shows_anyone_but(const QString& accountId) const;
    void update_head_status(const QString& accountId, int code);
    void update_users(const QList<QSharedPointer<model::user>>& users);
    const QString& host_id() const { return m_hostId; }
    // Participants added whose tiles are not made yet.
    int waiting() const { return static_cast<int>(m_waiting.size()); }

signals:
    void profile_requested(QString userId);

public slots:
    void cancalSpeaker();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void make_tile(const QSharedPointer<model::user>& user);
    // Makes the waiting participants' tiles, in order, as far as the column wants them.
    void make_wanted_tiles();
    int wanted_tiles() const;

    service::meetingsvc* m_meeting;
    std::map<QString, MeetHeadInfo*> m_tiles;
    std::deque<QSharedPointer<model::user>> m_waiting;
    // The latest code of each kind (online, microphone, speaking) of a waiting account.
    QHash<QString, QVector<int>> m_waitingStatus;
    QString m_hostId;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_tileLayout;
};

}  // namespace mardusk::velorin::widget
