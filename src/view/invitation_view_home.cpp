/*
 * Builds the invitation's first page and ties its widgets to the services. The constructor lays
 * the page out, subscribes to the contacts service, then asks for the recent contacts and the
 * invite details, whose replies fill the page later. The model of selected members comes from
 * outside: pressing a recent contact passes it to select_contact, and complete() reads it back to
 * notify the members. The subject takes its own path, sent through meetingsvc when it is
 * confirmed, while the remark goes out with the members in complete().
 */
#include "view/invitation_view_home.h"

#include "model/contacts_item_model.h"
#include "model/room.h"
#include "service/contacts_svc.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "view/contacts_item.h"
#include "view/contacts_lists.h"
#include "widget/copy_notice.h"
#include "widget/lineeditor.h"
#include "widget/panel_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace mardusk::velorin::view {

using service::mediaboardsvc;
using service::meetingsvc;

namespace {

constexpr const char* kCounterText = "%1 / %2";
// Sets both the corner radius and the height of the notify button, 2 * 13 = 26 pixels, so its ends
// stay half circles when this number changes.
constexpr int kNotifyRadius = 13;

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(widget::kCaptionStyle);
    return label;
}

// Works on a copy of the page's font, so the counter keeps the page's family at 10 points and the
// page's own font stays as it is.
QLabel* counter(const QFont& pageFont) {
    auto* label = new QLabel;
    QFont font = pageFont;
    font.setPointSize(10);
    label->setFont(font);
    label->setStyleSheet("QLabel { border: none; color: rgb(153, 153, 153); }");
    return label;
}

}  // namespace

// The initializer list may already call font() because the QWidget base is constructed first. The
// widgets are created without a parent; those that build() puts into the page's layouts become
// children of the page and are deleted with it.
invitation_view_home::invitation_view_home(QSharedPointer<service::contacts_svc> svc,
                                           model::contacts_item_model* selected, QWidget* parent)
    : QWidget(parent),
      m_contacts(std::move(svc)),
      m_selected(selected),
      m_subject(new widget::lineeditor),
      m_subjectCounter(counter(font())),
      m_remark(new QLineEdit),
      m_remarkCounter(counter(font())),
      m_recent(new QListView),
      m_selectedView(new QTreeView),
      m_copy(new QPushButton("复制")),
      m_inviteCode(new QLabel),
      m_inviteUrl(new QLabel),
      m_qrCode(new QLabel) {
    // Runs before the counters are connected to the fields, so the subject it sets triggers no
    // counter update. That is why build() writes the first counter texts itself.
    build();
    // Queued, so the slot runs from the event loop even if the signal is emitted within
    // get_recent_list(). The connection has to stand before that request is made.
    connect(m_contacts.data(), &service::contacts_svc::recent_contacts_retrieved, this,
            &invitation_view_home::on_recent_contacts_retrieved, Qt::QueuedConnection);
    connect(m_subject, &widget::lineeditor::text_changed, this, [this] {
        // Shows the used and the allowed length, such as "7 / 20" for seven letters. size() counts
        // UTF-16 units, so one emoji outside the basic plane counts as two.
        m_subjectCounter->setText(
            QString(kCounterText).arg(m_subject->text().size()).arg(m_subject->max_length()));
    });
    connect(m_subject, &widget::lineeditor::confirmed, this, &invitation_view_home::commit_subject);
    connect(m_remark, &QLineEdit::textChanged, this, [this] {
        m_remarkCounter->setText(
            QString(kCounterText).arg(m_remark->text().size()).arg(kRemarkLength));
    });
    m_contacts->get_recent_list(kRecentRows);
    // A reply after the dialog closed finds no page.
    QPointer<invitation_view_home> page(this);
    meetingsvc::instance()->get_invite_way([page](const QJsonObject& reply) {
        if (page) page->on_invite_way_retrieved(reply);
    });
}

// Lays the page out from top to bottom and connects its buttons and the recent list. It must run
// once only, since a widget that already has a layout does not accept a second one.
void invitation_view_home::build() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption("会议主题"), 0, Qt::AlignLeft);
    auto* subjectRow = new QHBoxLayout;
    m_subject->set_placeholder_text("输入会议主题...");
    // A subject given elsewhere may be longer than one typed here: it shows whole, for a cut one
    // would differ from the room's and rename the meeting on a confirm without an edit.
    const QString subject = mediaboardsvc::instance()->subject();
    // An existing subject of 26 characters raises the limit from 20 to 26; one of 8 leaves it at
    // 20. The counter below reads the limit back from the field, so it shows the raised number
    // too.
    m_subject->set_max_length(std::max<int>(kSubjectLength, subject.size()));
    m_subject->set_text(subject);
    subjectRow->addWidget(m_subject);
    m_subjectCounter->setText(
        QString(kCounterText).arg(m_subject->text().size()).arg(m_subject->max_length()));
    subjectRow->addWidget(m_subjectCounter);
    layout->addLayout(subjectRow);

    layout->addSpacing(15);
    layout->addWidget(caption("会议附言"), 0, Qt::AlignLeft);
    auto* remarkRow = new QHBoxLayout;
    m_remark->setPlaceholderText("输入会议附言...");
    m_remark->setMaxLength(kRemarkLength);
    remarkRow->addWidget(m_remark);
    // The remark starts empty, so the first count is a fixed 0; later counts come from the
    // textChanged connection.
    m_remarkCounter->setText(QString("0 / %1").arg(kRemarkLength));
    remarkRow->addWidget(m_remarkCounter);
    layout->addLayout(remarkRow);

    layout->addSpacing(15);
    layout->addWidget(caption("会议成员"), 0, Qt::AlignLeft);
    auto* membersRow = new QHBoxLayout;
    auto* recentColumn = new QVBoxLayout;
    auto* recentLabel = new QLabel("最近联系人");
    recentLabel->setStyleSheet("border: none");
    recentColumn->addWidget(recentLabel, 0, Qt::AlignLeft);
    m_recent->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_recent->setStyleSheet(QString("QListView { border: none; }") + widget::kThinScrollBarStyle);
    connect(m_recent, &QListView::pressed, this,
            &invitation_view_home::on_recent_contacts_view_pressed);
    recentColumn->addWidget(m_recent);
    auto* more = new QPushButton("更多成员 >");
    more->setStyleSheet(widget::kGreyLinkButtonStyle);
    connect(more, &QPushButton::clicked, this, &invitation_view_home::show_more_members);
    recentColumn->addWidget(more, 0, Qt::AlignLeft);
    membersRow->addLayout(recentColumn);
    membersRow->addWidget(widget::vertical_line());
    // The returned column is extended before it joins membersRow, so the notify button comes after
    // whatever the helper has already put there.
    auto* selectedColumn = selected_members_column(m_selectedView, m_selected);
    auto* notify = new QPushButton("通知成员");
    notify->setObjectName("notify");
    notify->setFixedWidth(100);
    // Tall enough for its 13-pixel corners: a shorter button loses them.
    notify->setFixedHeight(2 * kNotifyRadius);
    notify->setStyleSheet(
        QString("QPushButton { border: 1px solid rgb(79, 193, 176); border-radius: %1px; "
                "color: rgb(79, 193, 176); } "
                "QPushButton:hover { color: white; background-color: rgb(79, 193, 176); }")
            .arg(kNotifyRadius));
    connect(notify, &QPushButton::clicked, this, &invitation_view_home::complete);
    selectedColumn->addWidget(notify, 0, Qt::AlignLeft);
    membersRow->addLayout(selectedColumn);
    layout->addLayout(membersRow);

    layout->addSpacing(15);
    auto* inviteRow = new QHBoxLayout;
    inviteRow->setContentsMargins(0, 0, 0, 0);
    auto* inviteTexts = new QVBoxLayout;
    inviteTexts->setContentsMargins(0, 0, 0, 0);
    // Together with the stretch after the link row, this keeps the code and the link vertically
    // centred beside the QR column.
    inviteTexts->addStretch();
    auto* codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    constexpr Qt::Alignment kLeftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    auto* codeCaption = caption("邀请码: ");
    // Fixed policies keep the caption, the code and the hint at their own widths, so the stretch
    // at the end of the row takes the spare space and the three stay side by side.
    codeCaption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    codeRow->addWidget(codeCaption, 0, kLeftCentred);
    QFont bold = font();
    bold.setWeight(75);
    m_inviteCode->setFont(bold);
    m_inviteCode->setStyleSheet("border: none;");
    m_inviteCode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_inviteCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The code comes from a server reply. A QLabel left on its automatic format would render text
    // that looks like HTML as markup; plain text shows it letter by letter.
    m_inviteCode->setTextFormat(Qt::PlainText);
    codeRow->addWidget(m_inviteCode, 0, kLeftCentred);
    auto* codeHint = caption("(在首页输入邀请码加入会议)");
    codeHint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    codeRow->addWidget(codeHint, 0, kLeftCentred);
    codeRow->addStretch();
    inviteTexts->addLayout(codeRow);
    inviteTexts->addSpacing(5);
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 0, 0, 0);
    auto* linkCaption = caption("邀请链接: ");
    linkCaption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    linkRow->addWidget(linkCaption, 0, kLeftCentred);
    // Limits only what is drawn: a longer link is cut off on screen, but copy_invite_url() reads
    // the label's text and so copies the whole link.
    m_inviteUrl->setMaximumWidth(400);
    m_inviteUrl->setStyleSheet(widget::kCaptionStyle);
    m_inviteUrl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_inviteUrl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_inviteUrl->setTextFormat(Qt::PlainText);
    linkRow->addWidget(m_inviteUrl, 0, kLeftCentred);
    linkRow->addSpacing(10);
    m_copy->setStyleSheet(widget::kGreyLinkButtonStyle);
    connect(m_copy, &QPushButton::clicked, this, &invitation_view_home::copy_invite_url);
    linkRow->addWidget(m_copy, 0, kLeftCentred);
    linkRow->addStretch();
    inviteTexts->addLayout(linkRow);
    inviteTexts->addStretch();
    inviteRow->addLayout(inviteTexts);
    inviteRow->addStretch();
    auto* qrLine = new QFrame;
    qrLine->setObjectName("line");
    qrLine->setFrameShape(QFrame::VLine);
    qrLine->setFrameShadow(QFrame::Plain);
    qrLine->setLineWidth(1);
    qrLine->setStyleSheet(
        "border-left: 1px solid rgb(190, 190, 190); border-top: none; "
        "border-right: none; border-bottom: none; "
        "background-color: transparent; padding: 0; margin-top: 3px; "
        "margin-bottom: 3px;");
    inviteRow->addWidget(qrLine);
    inviteRow->addSpacing(10);
    auto* qrColumn = new QVBoxLayout;
    qrColumn->setContentsMargins(0, 0, 0, 0);
    qrColumn->addStretch();
    m_qrCode->setObjectName("qr_code");
    widget::style_qr_code(m_qrCode, kQrSize);
    qrColumn->addWidget(m_qrCode, 0, Qt::AlignCenter);
    qrColumn->addWidget(caption("扫描二维码分享"), 0, Qt::AlignCenter);
    qrColumn->addStretch();
    inviteRow->addLayout(qrColumn);
    layout->addLayout(inviteRow);
}

// Asks for a rename only when the subject is non-empty and differs from the board's, so confirming
// an untouched field sends nothing. The local room takes the new subject only when the reply's
// state is true; after a refusal, or a reply without a state, it keeps the old one.
void invitation_view_home::commit_subject() {
    const QString subject = m_subject->text();
    if (subject.isEmpty() || subject == mediaboardsvc::instance()->subject()) return;
    // The rename belongs to this board's room: a reply that comes after it was left (or the
    // next board entered) renames nothing.
    const QPointer<model::room> room = mediaboardsvc::instance()->current_room();
    // The subject is captured by value, so the room gets the text that was sent, even if the field
    // has been edited since.
    meetingsvc::instance()->update_node_name(subject, [room, subject](const QJsonObject& reply) {
        if (room && reply.value("state").toBool(false)) room->set_subject(subject);
    });
}

// Each reply replaces the whole list with a model built from the new array; nothing is merged with
// the rows shown before.
void invitation_view_home::on_recent_contacts_retrieved(QJsonArray contacts) {
    m_recent->setModel(make_contacts_model(contacts, this));
}

void invitation_view_home::on_recent_contacts_view_pressed(const QModelIndex& index) {
    select_contact(index, m_selected);
}

// Notifies the selected members and then reports the page as finished, without waiting for a
// reply. With nobody selected no request is made and the remark is not sent, but completed() is
// still emitted.
void invitation_view_home::complete() {
    QStringList members;
    // The contact sits in column 0. The cast gives null for an empty cell or an item of another
    // type, and such a row is skipped.
    for (int row = 0; row < m_selected->rowCount(); ++row)
        if (auto* contact = dynamic_cast<contacts_item*>(m_selected->item(row, 0)))
            members << contact->account_id();
    if (!members.isEmpty()) meetingsvc::instance()->add_node_users(members, m_remark->text());
    emit completed();
}

// Fills in the link, the QR code and the invite code from one reply. A failed reply leaves the
// page as it was, and a field missing from a successful one reads as an empty string, which loads
// no QR code.
void invitation_view_home::on_invite_way_retrieved(const QJsonObject& reply) {
    if (!reply.value("state").toBool(false)) return;
    const QJsonObject result = reply.value("result").toObject();
    m_inviteUrl->setText(result.value("inviteUrl").toString());
    const QString qrCodeUrl = result.value("qrCodeUrl").toString();
    if (!qrCodeUrl.isEmpty()) widget::load_qr_code(m_qrCode, qrCodeUrl);
    // The code lies one level deeper than the link: the result's inviteCode is an object that
    // holds a string of the same name.
    m_inviteCode->setText(result.value("inviteCode").toObject().value("inviteCode").toString());
}

void invitation_view_home::copy_invite_url() {
    widget::copy_with_notice(m_inviteUrl->text(), m_copy, this);
}

}  // namespace mardusk::velorin::view
