/*
 * Shows a modal card for one participant, with picture, name and, by mode, the host's options or
 * the answers to a request to present. The first set_data() builds the layout; later ones take
 * over just the online state and the role. The picture comes on its own path, from the network
 * request through decoding to show_head(), so the card can be on screen without it. The user's
 * choices leave as signals, and the card itself changes nothing in the room.
 */
#include "widget/vlmeetheadinfowidget.h"

#include "app/app_identity.h"
#include "model/room.h"
#include "model/user.h"
#include "network/httpclient.h"
#include "network/reply_body.h"
#include "service/mediaboardsvc.h"
#include "util/picture_decode.h"
#include "widget/styled_widget.h"
#include "widget/vlmeettipswnd.h"

#include <QBitmap>
#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

constexpr int kPictureSide = 100;
// More than half the side, so drawRoundedRect() cuts it to 50 and the mask is a full circle.
constexpr int kMaskRadius = 99;

// Asks the service afresh at each call, so a change in the room counts at once. There must be a
// current room when this is called.
bool permission_mode() {
    return service::mediaboardsvc::instance()->current_room()->permission_mode();
}

QPushButton* action_button(const QString& text, const QString& style) {
    auto* button = new QPushButton(text);
    button->setStyleSheet(style);
    return button;
}

}  // namespace

VLMeetHeadInfoWidget::VLMeetHeadInfoWidget(QWidget* parent, int mode, bool self)
    : QWidget(parent),
      m_mode(mode),
      m_self(self),
      m_close(new QPushButton),
      m_head(new QLabel),
      m_name(new QLabel),
      m_layout(new QVBoxLayout(this)) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(280, 370);
    setStyleSheet(QStringLiteral("background-color: white"));
    m_close->setFlat(true);
    m_close->setStyleSheet(
        QStringLiteral("QPushButton{min-width:18px;max-width:18px;min-height:18px;max-height:18px;"
                       "border-image:url(:/assets/close.png);background-color:rgb(255, 255, 255);}"
                       "QPushButton:hover{border-image:url(:/assets/close.png);}"));
    // Closing just hides the card, so its record and layout stay for the next show.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    m_head->setStyleSheet(QStringLiteral(
        "min-width:68px;max-width:68px;min-height:68px;max-height:68px;border-radius:34px;"
        "border:none;"));
    m_head->setScaledContents(true);
    m_name->setAlignment(Qt::AlignCenter);
}

void VLMeetHeadInfoWidget::set_data(const QJsonObject& record) {
    // A record already held means the layout is built and must not be built twice. A key the new
    // record lacks is Undefined, and inserting that removes it, so it then reads as offline or as
    // role 0.
    if (!m_record.isEmpty()) {
        m_record.insert(QStringLiteral("bOnline"), record.value(QStringLiteral("bOnline")));
        m_record.insert(QStringLiteral("role"), record.value(QStringLiteral("role")));
        if (m_mode == host_options) refresh_options();
        return;
    }
    m_record = record;
    build_layout();
}

void VLMeetHeadInfoWidget::build_layout() {
    request_head_picture();
    m_name->setText(m_record.value(QStringLiteral("nickName")).toString());
    m_name->setFont(QFont(QStringLiteral("微软雅黑"), 12, 60));
    m_layout->addWidget(m_close, 0, Qt::AlignRight | Qt::AlignTop);
    auto* head = new QVBoxLayout;
    head->addWidget(m_head, 0, Qt::AlignHCenter);
    head->addWidget(m_name, 0, Qt::AlignHCenter);
    m_layout->addLayout(head);
    const int role = m_record.value(QStringLiteral("role")).toInt();
    if (m_mode == plain) {
        head->setContentsMargins(0, 50, 0, 0);
        m_layout->addStretch();
        return;
    }
    m_presenterBox = new QCheckBox;
    // clicked, not toggled: setChecked() in refresh_options() and below must not send a signal as
    // if the user had chosen.
    connect(m_presenterBox, &QCheckBox::clicked, this, &VLMeetHeadInfoWidget::onStateChanged);
    if (m_mode == host_options) {
        m_presenterBox->setText(QStringLiteral("设置主讲人"));
        head->setContentsMargins(0, 50, 0, 0);
        // role is a set of bits. The host's card offers no reminding or removing, so m_remind is
        // not made, which refresh_options() tests for.
        if (role & model::role_host) {
            head->addWidget(m_presenterBox, 0, Qt::AlignHCenter);
            m_layout->addStretch();
            return;
        }
        m_presenterBox->setChecked(role & model::role_presenter);
        // Both places of %1 take the same name: hurryup gives hurryup_blue.png, and
        // hurryup_gray.png while disabled.
        const QString look = QStringLiteral(
            "QPushButton{min-width:180px;max-width:180px;min-height:40px;max-height:40px;"
            "border:none;border-radius:3px;color:white;border-image:url(:/assets/%1_blue.png);}"
            "QPushButton:disabled{border-image:url(:/assets/%1_gray.png);}");
        m_remind = action_button(QString(), look.arg(QStringLiteral("hurryup")));
        m_remove = action_button(QString(), look.arg(QStringLiteral("moveout")));
        m_remove->hide();
        connect(m_remind, &QPushButton::clicked, this, &VLMeetHeadInfoWidget::remind);
        connect(m_remove, &QPushButton::clicked, this, &VLMeetHeadInfoWidget::remove_member);
        auto* options = new QVBoxLayout;
        options->setSpacing(20);
        options->setContentsMargins(50, 50, 50, 50);
        for (QWidget* option : std::initializer_list<QWidget*>{m_presenterBox, m_remind, m_remove})
            options->addWidget(option, 0, Qt::AlignHCenter);
        m_layout->addLayout(options);
        return;
    }
    head->setContentsMargins(100, 28, 100, 135);
    // Hidden explicitly, so it stays hidden when the card is shown; showEvent() leaves it alone in
    // this mode.
    m_presenterBox->hide();
    auto* request = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("申请成为主讲人"));
    label->setStyleSheet(QStringLiteral("border:none;color:rgb(22, 164, 222);"));
    request->addWidget(m_presenterBox);
    request->addWidget(label);
    const QString answer = QStringLiteral(
        "QPushButton{min-width:180px;max-width:180px;min-height:46px;max-height:46px;border:none;"
        "border-radius:3px;color:white;background-color:%1;}");
    QPushButton* agree = action_button(QStringLiteral("同意"), answer.arg("rgb(59, 153, 252)"));
    QPushButton* reject = action_button(QStringLiteral("拒绝"), answer.arg("rgb(153, 154, 156)"));
    const int svrId = m_record.value(QStringLiteral("svrId")).toInt();
    // svrId is copied into both lambdas. Hiding first lifts the modal block before the signal is
    // emitted.
    connect(agree, &QPushButton::clicked, this, [this, svrId] {
        hide();
        emit sAgree2bSpeaker(svrId);
    });
    connect(reject, &QPushButton::clicked, this, [this, svrId] {
        hide();
        emit sReject2bSpeaker(svrId);
    });
    auto* answers = new QVBoxLayout;
    answers->setSpacing(20);
    answers->setContentsMargins(50, 50, 50, 50);
    answers->addLayout(request);
    answers->addWidget(agree, 0, Qt::AlignHCenter);
    answers->addWidget(reject, 0, Qt::AlignHCenter);
    m_layout->addLayout(answers);
}

void VLMeetHeadInfoWidget::request_head_picture() {
    const QString address = m_record.value(QStringLiteral("headPic")).toString();
    if (address.isEmpty()) return;
    qDebug() << "Head picture:" << address;
    QNetworkReply* reply =
        network::httpclient::instance()->get_reply(address, util::kMaxPictureBytes);
    // With this as context, the connection is dropped if the card is deleted before the reply
    // finishes.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyPixmapLoad(reply); });
}

void VLMeetHeadInfoWidget::replyPixmapLoad(QNetworkReply* reply) {
    // On failure the card keeps the look it has.
    if (reply->error() != QNetworkReply::NoError) return;
    util::decode_picture_later(network::reply_body::of(reply)->take(),
                               QSize(kPictureSide, kPictureSide), this,
                               [this](const QImage& image) { show_head(image); });
}

void VLMeetHeadInfoWidget::show_head(const QImage& image) {
    QPixmap picture = QPixmap::fromImage(image);
    if (picture.isNull()) return;
    // Stretched to exactly the mask's 100 by 100, as setMask() needs equal sizes; a 200 by 100
    // picture is squeezed in width.
    picture =
        picture.scaled(kPictureSide, kPictureSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QBitmap mask(kPictureSide, kPictureSide);
    {
        // The inner scope ends the painter before setMask() reads the bitmap. In a mask black
        // keeps a pixel and white makes it transparent, so the circle stays and the corners go.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(mask.rect(), Qt::white);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(mask.rect(), kMaskRadius, kMaskRadius);
    }
    picture.setMask(mask);
    m_head->setPixmap(picture);
    // The label grows from 68 to 100 pixels to fit the picture, which is then drawn as it is,
    // unscaled.
    m_head->setStyleSheet(QStringLiteral(
        "min-width:100px;max-width:100px;min-height:100px;max-height:100px;border-radius:50px;"
        "border:none;"));
    m_head->setScaledContents(false);
}

// Runs from a later set_data() in host_options mode, where build_layout() has already made
// m_presenterBox. Reminding is for someone offline and removing for someone online, so just one of
// the two buttons is enabled at a time.
void VLMeetHeadInfoWidget::refresh_options() {
    const int role = m_record.value(QStringLiteral("role")).toInt();
    if (role & model::role_presenter) {
        m_presenterBox->setChecked(true);
    } else {
        m_presenterBox->show();
        m_presenterBox->setChecked(false);
    }
    if (!m_remind) return;
    const bool online = m_record.value(QStringLiteral("bOnline")).toBool();
    m_remind->setEnabled(!online);
    m_remove->setEnabled(online);
}

void VLMeetHeadInfoWidget::showEvent(QShowEvent* event) {
    // Set at each show, because the permission mode may have changed while the card was hidden.
    if (m_presenterBox && m_mode == host_options) m_presenterBox->setVisible(permission_mode());
    QWidget::showEvent(event);
}

void VLMeetHeadInfoWidget::onStateChanged() {
    if (!permission_mode()) {
        // The click has already changed the box, so it is put back to unchecked; the card stays
        // open and no choice is emitted.
        m_presenterBox->setChecked(false);
        (new VLMeetTipsWnd(this, QStringLiteral("请先开启权限")))->show();
        return;
    }
    hide();
    if (m_presenterBox->isChecked())
        emit sSetToBeSpeaker();
    else
        emit sCanceltoBeSpeaker();
}

void VLMeetHeadInfoWidget::remind() {
    // An online participant needs no reminder.
    if (m_record.value(QStringLiteral("bOnline")).toBool()) return;
    hide();
    emit sHurryUpSpeaker();
}

void VLMeetHeadInfoWidget::remove_member() {
    hide();
    QMessageBox box(QMessageBox::NoIcon, QString(app::kAppTitle), QStringLiteral("确定删除?"),
                    QMessageBox::Yes | QMessageBox::No);
    // An answer other than Yes emits nothing, and the card stays hidden.
    if (box.exec() == QMessageBox::Yes) slotCfmWidget(true);
}

void VLMeetHeadInfoWidget::slotCfmWidget(bool bRet) {
    emit sMoveOutNumber(bRet);
    hide();
}

void VLMeetHeadInfoWidget::slotCfmCancel() {
    hide();
}

void VLMeetHeadInfoWidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
