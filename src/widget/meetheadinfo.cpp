/*
 * Keeps one participant's state in flags and composes the tile's picture from them. set_from_user
 * fills the flags, draws the tile and starts a download; the reply passes through loadWebhead, a
 * deferred decode and show_webhead, which caches a round PNG and draws again. Status codes, role
 * changes and the permission mode alter the flags and end in render, directly or through the
 * queued updateheadPic. m_record carries the same facts as JSON for the card from open_card, whose
 * choices come back to the slt slots.
 */
#include "widget/meetheadinfo.h"

#include "model/room.h"
#include "model/user.h"
#include "network/httpclient.h"
#include "network/reply_body.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/app_paths.h"
#include "util/bound.h"
#include "util/picture_decode.h"
#include "widget/styled_widget.h"
#include "widget/vlmeetheadinfowidget.h"

#include <QBitmap>
#include <QCryptographicHash>
#include <QDebug>
#include <QNetworkReply>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

// The circle's radius on the cached 200 x 200 picture.
constexpr int kMaskRadius = 99;
// The badge sits this far below flush with the picture's bottom edge.
constexpr int kBadgeDrop = 3;

// Codes of the conference's participant events.
enum head_status : int {
    status_online = 1,
    status_offline = 2,
    status_mic_open = 3,
    status_mic_closed = 4,
    status_speaking = 5,
    status_silent = 6,
};

// Host outranks presenter: a user who is both gets the host badge, and an offline one gets
// hostoff.png.
QString badge_for(bool host, bool presenter, bool online) {
    if (host)
        return online ? QStringLiteral(":/assets/hoston.png")
                      : QStringLiteral(":/assets/hostoff.png");
    if (presenter)
        return online ? QStringLiteral(":/assets/pron.png") : QStringLiteral(":/assets/proff.png");
    return online ? QStringLiteral(":/assets/pton.png") : QStringLiteral(":/assets/ptoff.png");
}

// The reminder and removal calls take a list of accounts, while a tile acts for one.
QStringList members_of(const QString& userId) {
    return {userId};
}

}  // namespace

void VLMeetSelfLabel::mouseReleaseEvent(QMouseEvent*) {
    emit clicked();
}

MeetHeadInfo::MeetHeadInfo(QWidget* parent, service::meetingsvc* meeting)
    : QWidget(parent),
      m_meeting(meeting),
      m_layout(new QVBoxLayout(this)),
      m_micClosed(QStringLiteral(":/assets/micheadclose.png")),
      m_speaking(QStringLiteral(":/assets/micheadspk.png")),
      m_label(new VLMeetSelfLabel) {
    setFixedSize(kSide, kSide);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setScaledContents(true);
    m_layout->addWidget(m_label, 0, Qt::AlignHCenter | Qt::AlignTop);
    connect(m_label, &VLMeetSelfLabel::clicked, this, &MeetHeadInfo::user_label_clicked);
    connect(m_meeting, &service::meetingsvc::on_kickedout, this, &MeetHeadInfo::handle_kickout,
            Qt::QueuedConnection);
    // Queued, so apply_status returns before the redraw, which then uses the flags as they stand
    // when the event loop gets to it.
    connect(this, &MeetHeadInfo::updateheadPic, this, &MeetHeadInfo::render, Qt::QueuedConnection);
    // A tile follows roles and the permission mode from the start, whether or not its user has a
    // head picture, or one that loads.
    connect(m_meeting, &service::meetingsvc::on_user_role_changed, this,
            &MeetHeadInfo::user_role_changed);
    connect(m_meeting, &service::meetingsvc::on_permission_mode, this,
            &MeetHeadInfo::user_perm_mode_changed);
}

// An id such as "u_42" gives "originu_42". One with a slash or a dot fails the pattern and becomes
// 32 hex digits, and so does an empty id or one longer than 64 characters.
QString MeetHeadInfo::head_file_for(const QString& userId) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QString name =
        plain.match(userId).hasMatch()
            ? userId
            : QString::fromLatin1(
                  QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Md5).toHex());
    return util::cache_dir() + QStringLiteral("origin") + name;
}

void MeetHeadInfo::fill(const QSharedPointer<model::user>& user) {
    m_userId = user->account_id();
    m_online = user->is_online();
    m_role = static_cast<int>(user->role());
    m_nickname = user->nickname();
    if (user->is_host())
        m_host = true;
    else if (user->is_presenter())
        m_presenter = true;
    // Under the permission mode an ordinary participant starts with a closed microphone and a
    // presenter with an open one; without the mode both start open. A host is not subject to the
    // mode, so the flag is left alone.
    if (!m_host) {
        const auto* room = service::mediaboardsvc::instance()->current_room();
        m_micOpen = !room->permission_mode() || m_presenter;
    }
    m_headPicUrl = user->head_pic();
    // The card reads this record and not the fields, so a later change of online state or role has
    // to be written here as well.
    m_record =
        QJsonObject{{"userId", m_userId},      {"nickName", m_nickname}, {"remark", user->remark()},
                    {"headPic", m_headPicUrl}, {"bOnline", m_online},    {"bInmt", true},
                    {"role", m_role}};
}

void MeetHeadInfo::set_from_user(const QSharedPointer<model::user>& user) {
    fill(user);
    // The default head until the user's own picture is in, if it ever comes.
    render();
    request_head_picture();
}

// Unlike set_from_user this downloads nothing and keeps the head file already cached. The show
// brings back a tile that a removal has hidden.
void MeetHeadInfo::refresh_from_user(const QSharedPointer<model::user>& user) {
    fill(user);
    render();
    show();
}

void MeetHeadInfo::request_head_picture() {
    if (m_headPicUrl.isEmpty()) return;
    QNetworkReply* reply =
        network::httpclient::instance()->get_reply(m_headPicUrl, util::kMaxPictureBytes);
    // With the tile as context object, the connection ends with the tile, and a reply that
    // finishes later does not call into a destroyed object.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { loadWebhead(reply); });
}

void MeetHeadInfo::loadWebhead(QNetworkReply* pReplay) {
    // A failed download leaves the tile with the head it already shows.
    if (pReplay->error() != QNetworkReply::NoError) return;
    util::decode_picture_later(network::reply_body::of(pReplay)->take(),
                               QSize(kCachedSide, kCachedSide), this,
                               [this](const QImage& image) { show_webhead(image); });
}

void MeetHeadInfo::show_webhead(const QImage& image) {
    if (image.isNull()) return;

    // In a bitmap mask black pixels keep the picture and white ones turn transparent, so the black
    // shape is the part that stays. A radius of 99 on a side of 200 rounds the square to a circle
    // but for 2 pixels along each edge.
    QBitmap mask(kCachedSide, kCachedSide);
    {
        // The inner scope ends the painter before the mask is used.
        QPainter painter(&mask);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.fillRect(mask.rect(), Qt::white);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(mask.rect(), kMaskRadius, kMaskRadius);
    }
    QPixmap round = QPixmap::fromImage(
        image.scaled(kCachedSide, kCachedSide, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    round.setMask(mask);
    // render loads the head from this path, so the file has to be written before render is called.
    m_headFile = head_file_for(m_userId);
    if (!round.save(m_headFile, "PNG")) qWarning() << "head picture not cached:" << m_headFile;
    render();
}

// Starts again from the plain head each time, so earlier badges and marks do not pile up. An
// offline user gets no microphone mark, and a closed microphone wins over speaking: with both
// flags set, the closed mark is drawn.
void MeetHeadInfo::render() {
    const QString head =
        m_headFile.isEmpty() ? QStringLiteral(":/assets/defauthead.jpg") : m_headFile;
    m_badge = badge_for(m_host, m_presenter, m_online);
    m_picture = QImage(head);
    overlay(QImage(m_badge), 0, 0);
    if (m_online) {
        if (!m_micOpen)
            overlay(m_micClosed, m_micX, m_micY);
        else if (m_isSpeaking)
            overlay(m_speaking, m_micX, m_micY);
    }
    m_label->setPixmap(QPixmap::fromImage(m_picture));
}

// Brings the picture to 53 x 53 before drawing, so positions always count in that size, whatever
// the head's own. The position (0, 0) stands for the bottom right corner: a badge 20 pixels square
// would land at x = 53 - 20 = 33 and y = 33 + 3 = 36, losing its last 3 rows. The microphone marks
// use (1, 1) and so really sit at the top left.
void MeetHeadInfo::overlay(const QImage& image, int x, int y) {
    m_picture =
        m_picture
            .scaled(kPictureSide, kPictureSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x == 0 && y == 0) {
        x = m_picture.width() - image.width();
        y = m_picture.height() - image.height() + kBadgeDrop;
    }
    QPainter painter(&m_picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(x, y, image);
}

VLMeetHeadInfoWidget* MeetHeadInfo::open_card(int mode) {
    // At most one card per tile. The QPointer turns null when a card has been destroyed elsewhere,
    // and deleting null does nothing.
    delete m_card;
    // The card is told whether it shows the local user; with no local user known, the answer is
    // false.
    const auto self = service::mediaboardsvc::instance()->self_user();
    // A window of its own, owned by the tile.
    m_card = new VLMeetHeadInfoWidget(this, mode, self && self->account_id() == m_userId);
    connect(m_card, &VLMeetHeadInfoWidget::sHurryUpSpeaker, this, &MeetHeadInfo::sltHurryUp);
    connect(m_card, &VLMeetHeadInfoWidget::sMoveOutNumber, this, &MeetHeadInfo::sltRemoveNumber);
    connect(m_card, &VLMeetHeadInfoWidget::sSetToBeSpeaker, this,
            &MeetHeadInfo::sltSetToBeKeySpeaker);
    connect(m_card, &VLMeetHeadInfoWidget::sCanceltoBeSpeaker, this,
            &MeetHeadInfo::sltCancelBeSpeaker);
    m_card->set_data(m_record);
    return m_card;
}

// The codes come in pairs, the first of each setting a flag and the second clearing it. An unknown
// code changes no flag but still asks for a redraw.
void MeetHeadInfo::apply_status(int code) {
    switch (code) {
        case status_online:
        case status_offline:
            m_online = code == status_online;
            m_record.insert(QStringLiteral("bOnline"), m_online);
            break;
        case status_mic_open:
        case status_mic_closed:
            // The saved copy moves along, so that the end of the permission mode does not bring
            // back an older microphone state.
            m_micOpen = m_micOpenSaved = code == status_mic_open;
            break;
        case status_speaking:
        case status_silent:
            m_isSpeaking = code == status_speaking;
            break;
        default:
            break;
    }
    emit updateheadPic();
}

// Turning the mode on stores an ordinary participant's microphone state and closes it; turning it
// off restores it. An open microphone goes from open to closed and back to open. A presenter keeps
// the current state.
void MeetHeadInfo::user_perm_mode_changed(bool enabled) {
    if (m_host) return;
    if (!m_presenter) {
        if (enabled) {
            m_micOpenSaved = m_micOpen;
            m_micOpen = false;
        } else {
            m_micOpen = m_micOpenSaved;
        }
    }
    render();
}

void MeetHeadInfo::user_role_changed(QString userid, int role) {
    // role is a set of bits. A change that carries the host bit is ignored; any other for this
    // user takes the host mark away, and the microphone flag then follows the presenter bit.
    if (userid != m_userId || (role & model::role_host)) return;
    m_host = false;
    m_presenter = (role & model::role_presenter) != 0;
    m_micOpen = m_presenter;
    m_record.insert(QStringLiteral("role"), role);
    render();
}

void MeetHeadInfo::user_label_clicked() {
    emit profile_requested(m_userId);
}

void MeetHeadInfo::sltHurryUp() {
    m_meeting->urge_one_urge(members_of(m_userId), [](const QJsonObject& reply) {
        if (util::reply_succeeded(reply)) qDebug() << "call <send_reminder> successfully!";
    });
}

void MeetHeadInfo::sltRemoveNumber(bool) {
    m_meeting->kicked_out(members_of(m_userId), [](const QJsonObject& reply) {
        if (util::reply_succeeded(reply)) qDebug() << "call <kickout> successfully!";
    });
    // The tile goes at once, without waiting for the reply, which is merely logged.
    hide();
}

void MeetHeadInfo::sltSetToBeKeySpeaker() {
    m_meeting->bull_meeting_speaker(m_userId, [](const QJsonObject& reply) {
        if (util::reply_succeeded(reply)) qDebug() << "call <make_presenter> successfully!";
    });
}

// Sends nothing to the meeting service; whoever listens to cancelSpeaker has to act on it.
void MeetHeadInfo::sltCancelBeSpeaker() {
    qDebug() << "取消发言人";
    emit cancelSpeaker();
}

// An empty id is turned away because a tile not yet filled has an empty id too and would match it.
void MeetHeadInfo::handle_kickout(QString userid) {
    // Only the named account's own tile goes, never one whose id merely contains the name; the
    // board window leaves the board, once, when the local user is the one removed.
    if (!userid.isEmpty() && userid == m_userId) hide();
}

void MeetHeadInfo::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
