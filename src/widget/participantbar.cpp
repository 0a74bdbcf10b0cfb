/*
 * Keeps the participants' tiles in a scrolled column and makes them as the column needs them.
 * add_user either makes a tile at once or puts the account at the end of m_waiting, with an entry
 * in m_waitingStatus; scrolling and resizing then turn waiting accounts into tiles from the front.
 * Status codes go to the tile if there is one, else into the waiting entry, and are replayed when
 * the tile is made. The queue and the status entries have to name the same accounts, because the
 * entry is what marks an account as waiting.
 */
#include "widget/participantbar.h"

#include "model/user.h"
#include "service/meetingsvc.h"
#include "util/bound.h"
#include "widget/meetheadinfo.h"
#include "widget/styled_widget.h"

#include <QDebug>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace mardusk::velorin::widget {

namespace {

constexpr int kScrollMinimumHeight = 110;
constexpr int kTileStretch = 36;

const char* const kScrollStyle =
    "QScrollArea{border:none;}"
    "QScrollBar:vertical{width:8px;background:rgb(255,255,255);margin:0px;padding-top:0px;"
    "padding-bottom:0px;}"
    "QScrollBar::handle:vertical{width:8px;background:rgba(0,0,0,25%);border-radius:4px;"
    "min-height:20;}"
    "QScrollBar::handle:vertical:hover{width:8px;background:rgba(0,0,0,50%);border-radius:4px;"
    "min-height:20;}"
    "QScrollBar::add-line:vertical{height:9px;width:8px;border-image:url(:/images/a/3.png);"
    "subcontrol-position:bottom;}"
    "QScrollBar::sub-line:vertical{height:9px;width:8px;border-image:url(:/images/a/1.png);"
    "subcontrol-position:top;}"
    "QScrollBar::add-line:vertical:hover{height:9px;width:8px;border-image:url(:/images/a/4.png);"
    "subcontrol-position:bottom;}"
    "QScrollBar::sub-line:vertical:hover{height:9px;width:8px;border-image:url(:/images/a/2.png);"
    "subcontrol-position:top;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:rgba(0,0,0,10%);"
    "border-radius:4px;}";

}  // namespace

// Without a meeting service given, the shared instance is used, for the tiles as well as for the
// bar's own connection and request.
ParticipantBar::ParticipantBar(QWidget* parent, service::meetingsvc* meeting)
    : QWidget(parent),
      m_meeting(meeting ? meeting : service::meetingsvc::instance()),
      m_scroll(new QScrollArea(this)),
      m_content(new QWidget),
      m_tileLayout(new QVBoxLayout) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("background-color: rgba(255,255,252,0);border: none;"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kTileSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(m_scroll);
    m_scroll->setMinimumHeight(kScrollMinimumHeight);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QString::fromUtf8(kScrollStyle));
    m_content->setStyleSheet(QStringLiteral("background-color:transparent; border:none;"));
    m_tileLayout->setContentsMargins(0, 0, 0, 0);
    m_tileLayout->setSpacing(kTileSpacing);
    m_tileLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_content->setLayout(m_tileLayout);
    m_scroll->setWidget(m_content);
    // Scrolling is one of the two triggers for more tiles; the other is resizeEvent, as a taller
    // view can want more while the scroll value stays the same.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ParticipantBar::make_wanted_tiles);
    // A participant removed from the meeting is not waited for.
    connect(
        m_meeting, &service::meetingsvc::on_kickedout, this,
        [this](const QString& userId) {
            // Both records go together: an entry left in m_waitingStatus would make add_user
            // ignore the account if it came back. The notice is queued, so the account may have
            // got its tile by now, and then neither removal finds anything.
            const auto kept =
                std::remove_if(m_waiting.begin(), m_waiting.end(),
                               [&](const auto& user) { return user->account_id() == userId; });
            m_waiting.erase(kept, m_waiting.end());
            m_waitingStatus.remove(userId);
        },
        Qt::QueuedConnection);
}

void ParticipantBar::add_user(const QSharedPointer<model::user>& user) {
    // One reported online again while it waits for its tile keeps its place and its statuses.
    if (find_tile(user->account_id()) || m_waitingStatus.contains(user->account_id())) return;
    // Noted even for a host who has to wait, since cancalSpeaker needs the id and not the tile.
    if (user->is_host()) m_hostId = user->account_id();
    // While others wait, a newcomer queues behind them even if there is room for a tile, which
    // keeps the column in order of arrival.
    if (m_waiting.empty() && static_cast<int>(m_tiles.size()) < wanted_tiles())
        return make_tile(user);
    m_waiting.push_back(user);
    // The empty list means waiting with no status yet; its presence alone is what add_user and
    // update_head_status look for.
    m_waitingStatus.insert(user->account_id(), {});
}

void ParticipantBar::make_tile(const QSharedPointer<model::user>& user) {
    auto* tile = new MeetHeadInfo(nullptr, m_meeting);
    tile->set_from_user(user);
    // The tile is created without a parent; the layout hands it to m_content, which owns it from
    // then on. m_tiles only points to it.
    m_tileLayout->addWidget(tile, kTileStretch);
    // An offline participant still has a tile, but a hidden one, which takes no room until
    // update_head_status shows it.
    if (!user->is_online()) tile->hide();
    m_tiles[user->account_id()] = tile;
    connect(tile, &MeetHeadInfo::cancelSpeaker, this, &ParticipantBar::cancalSpeaker,
            Qt::QueuedConnection);
    connect(tile, &MeetHeadInfo::profile_requested, this, &ParticipantBar::profile_requested);
}

int ParticipantBar::wanted_tiles() const {
    constexpr int kRow = MeetHeadInfo::kSide + kTileSpacing;
    // Counts the rows down to the lower edge of the view, one more for a row cut by that edge, and
    // the tiles ahead. Unscrolled, with a view four rows high, that is 4 + 1 + 20 = 25; scrolled
    // down by two rows it is 27.
    return (m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height()) / kRow + 1 +
           kTilesAhead;
}

void ParticipantBar::make_wanted_tiles() {
    while (!m_waiting.empty() && static_cast<int>(m_tiles.size()) < wanted_tiles()) {
        const QSharedPointer<model::user> user = m_waiting.front();
        m_waiting.pop_front();
        make_tile(user);
        // The tile has to exist before the replay, or update_head_status would look for a waiting
        // entry, which take() has just removed. A 0 marks a pair for which no code came.
        for (int code : m_waitingStatus.take(user->account_id()))
            if (code != 0) update_head_status(user->account_id(), code);
    }
}

void ParticipantBar::add_users(const QList<QSharedPointer<model::user>>& users) {
    for (const auto& user : users) add_user(user);
}

MeetHeadInfo* ParticipantBar::find_tile(const QString& accountId) const {
    const auto found = m_tiles.find(accountId);
    return found == m_tiles.end() ? nullptr : found->second;
}

bool ParticipantBar::shows_anyone_but(const QString& accountId) const {
    return std::any_of(m_tiles.begin(), m_tiles.end(), [&](const auto& tile) {
        // isHidden() tells of the tile itself, whereas isVisible() would be false for every tile
        // while a widget around the bar is hidden.
        return tile.first != accountId && !tile.second->isHidden();
    });
}

void ParticipantBar::update_head_status(const QString& accountId, int code) {
    MeetHeadInfo* tile = find_tile(accountId);
    if (!tile) {
        // Codes come in pairs (1 online, 2 offline; 3, 4 microphone; 5, 6 speaking): a waiting
        // account keeps the last of each pair.
        const auto waiting = m_waitingStatus.find(accountId);
        // Drops codes for accounts never added, and codes outside the three pairs, which would
        // index past the list.
        if (waiting == m_waitingStatus.end() || code < 1 || code > 6) return;
        // The first code grows the empty list to three zeros, one for each pair. Codes 3 and 4
        // both fall in slot 1, as 2 / 2 and 3 / 2 give 1, so a later 4 replaces a 3.
        waiting->resize(3);
        (*waiting)[(code - 1) / 2] = code;
        return;
    }
    tile->apply_status(code);
    // Runs from the event loop after this call has returned, and is dropped if the tile is deleted
    // before that.
    QMetaObject::invokeMethod(tile, &QWidget::show, Qt::QueuedConnection);
}

void ParticipantBar::update_users(const QList<QSharedPointer<model::user>>& users) {
    for (const auto& user : users) {
        MeetHeadInfo* tile = find_tile(user->account_id());
        if (!tile) continue;
        if (user->is_host()) m_hostId = user->account_id();
        tile->refresh_from_user(user);
    }
}

void ParticipantBar::cancalSpeaker() {
    // Whichever tile sent the signal, the request names the host last noted. The callback captures
    // nothing, so a reply may arrive after the bar is gone.
    m_meeting->bull_meeting_speaker(m_hostId, [](const QJsonObject& reply) {
        if (util::reply_succeeded(reply)) qDebug() << "call <make_presenter> successfully!";
    });
}

void ParticipantBar::paintEvent(QPaintEvent*) {
    // A plain QWidget subclass does not draw its style sheet's background unless its paintEvent
    // does so.
    paint_styled_background(this);
}

void ParticipantBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    make_wanted_tiles();
}

}  // namespace mardusk::velorin::widget
