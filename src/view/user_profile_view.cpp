/*
 * Shows one user's card with an action row under it. The constructor builds the widgets, fills
 * them from the user object, connects the signals and then decides who may edit and which actions
 * appear. Changes reported by the user or the meeting service come back through the event loop
 * into slots that read the current state again instead of taking it from the signal. Edits go the
 * other way: a confirmed editor runs commit(), which updates the user object and then calls the
 * service. build() must run before any action is shown, since it starts them hidden. Closing the
 * card deletes it.
 */
#include "view/user_profile_view.h"

#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/user_svc.h"
#include "util/image_helpers.h"
#include "util/logger.h"
#include "widget/backdrop.h"
#include "widget/lineeditor.h"
#include "widget/panel_style.h"
#include "widget/timer_button.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

using service::mediaboardsvc;
using service::meetingsvc;

namespace {

// Shared by the info card and the action row; its 12 pixel corners match kPhotoRadius, so the
// photo follows the card's edge.
constexpr const char* kCardStyle =
    "QWidget { border: none; border-radius: 12px; background-color: white; }";
constexpr const char* kActionBackgrounds =
    "QPushButton:hover { background-color: rgb(241, 241, 241); } "
    "QPushButton:pressed { background-color: rgb(221, 221, 221); }";
constexpr int kPhotoWidth = 245;
constexpr int kPhotoRadius = 12;
// Behind a photo smaller than its place.
const QColor kPhotoBackdrop(242, 242, 242);
constexpr int kActionIconSize = 24;

// The font comes by value: only its pixel size changes, and the caller's family and weight stay.
widget::lineeditor* make_editor(int pixelSize, const QString& placeholder, QFont font) {
    auto* editor = new widget::lineeditor;
    font.setPixelSize(pixelSize);
    editor->set_font(font);
    editor->set_placeholder_text(placeholder);
    return editor;
}

}  // namespace

user_profile_view::user_profile_view(QSharedPointer<model::user> user, QWidget* parent)
    : QWidget(parent),
      m_user(std::move(user)),
      m_users(std::make_unique<service::user_svc>()),
      m_photo(new QLabel),
      m_company(make_editor(16, "公司名称未设置", font())),
      m_name(make_editor(24, "用户名", font())),
      m_jobTitle(make_editor(14, "职位未设置", font())),
      m_actions(new QWidget),
      m_remind(new widget::timer_button(1000, kRemindPauseMs)),
      m_presenter(new QPushButton),
      m_separator(new QFrame),
      m_kickOut(new QPushButton) {
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    m_company->set_text(m_user->company_name());
    m_name->set_text(m_user->nickname());
    m_jobTitle->set_text(m_user->job_title());
    // A null photo is left out, so the label stays empty until a changed photo is reported.
    if (!m_user->profile_photo().isNull()) on_profile_photo_changed();
    connect_signals();

    const auto self = mediaboardsvc::instance()->self_user();
    const bool host = self && self->is_host();
    const bool mode = mediaboardsvc::instance()->current_room()->permission_mode();
    const bool viewingSelf = is_viewing_self();
    // Only one's own card can be edited. This is decided once here, and no slot changes it later.
    for (auto* editor : {m_company, m_name, m_jobTitle}) editor->set_readonly(!viewingSelf);
    // A host sees actions on another's card in either mode, but on the own card only in permission
    // mode; others start with none.
    if (host && (!viewingSelf || mode))
        update_actions();
    else
        hide_actions();
}

// Defined here because unique_ptr needs the complete service::user_svc to delete it, and the
// header only declares that class.
user_profile_view::~user_profile_view() = default;

user_profile_view* user_profile_view::open_for(const QString& accountId, QWidget* parent) {
    const auto member = mediaboardsvc::instance()->current_room()->find_user(accountId);
    if (!member) {
        util::logger::make("user_profile_view")
            ->warn("no participant " + accountId + " in the room: no profile card");
        return nullptr;
    }
    return new user_profile_view(member, parent);
}

void user_profile_view::build() {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new widget::backdrop;
    connect(backdrop, &widget::backdrop::pressed, this, &QWidget::close);
    // Backdrop and card share cell 0, 0. The card is added later and so lies above; a press beside
    // it reaches the backdrop and closes the view.
    layout->addWidget(backdrop, 0, 0);

    auto* container = new QWidget;
    container->setStyleSheet("background-color: transparent");
    widget::add_drop_shadow(container);
    layout->addWidget(container, 0, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);

    auto* info = new QWidget;
    info->setObjectName("info");
    info->setFixedSize(kCardWidth, kInfoHeight);
    info->setStyleSheet(kCardStyle);
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(0, 0, 0, 0);
    m_photo->setStyleSheet("QLabel { border: none; }");
    infoRow->addWidget(m_photo);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(5, 0, 10, 0);
    texts->addSpacing(30);
    texts->addWidget(m_company);
    texts->addSpacing(64);
    m_name->set_bottomline(true);
    texts->addWidget(m_name);
    texts->addSpacing(15);
    texts->addWidget(m_jobTitle);
    texts->addStretch();
    infoRow->addLayout(texts);
    column->addWidget(info);

    m_actions->setObjectName("actions");
    m_actions->setFixedSize(kCardWidth, kActionHeight);
    m_actions->setStyleSheet(kCardStyle);
    // Each button is hidden on its own as well, so showing m_actions later reveals just the ones
    // update_actions() has chosen.
    m_actions->hide();
    auto* actionRow = new QHBoxLayout(m_actions);
    actionRow->setSpacing(0);
    actionRow->setContentsMargins(0, 0, 0, 0);

    m_remind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_remind->set_text("催一催");
    m_remind->setIcon(QIcon(":/assets/remind.png"));
    m_remind->setIconSize(QSize(kActionIconSize, kActionIconSize));
    m_remind->setStyleSheet(QString("QPushButton:enabled { color: rgb(79,193,176); } ") +
                            kActionBackgrounds);
    m_remind->hide();
    actionRow->addWidget(m_remind);

    m_presenter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_presenter->setCheckable(true);
    m_presenter->setStyleSheet(
        QString("QPushButton { border: none; background-image: url(:/assets/%1); "
                "background-position: center; background-repeat: no-repeat; } "
                "QPushButton:checked { background-image: url(:/assets/%2); } ")
            .arg("designate_presenter_off.png", "designate_presenter_on.png") +
        kActionBackgrounds);
    m_presenter->hide();
    actionRow->addWidget(m_presenter);

    m_separator->setObjectName("line");
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setFrameShadow(QFrame::Plain);
    m_separator->setLineWidth(1);
    m_separator->setStyleSheet(
        "border-left: 1px solid rgb(190, 190, 190); border-top: none; border-right: none; "
        "border-bottom: none; background-color: transparent; padding: 0; margin-top: 10px; "
        "margin-bottom: 10px;");
    m_separator->hide();
    actionRow->addWidget(m_separator);

    m_kickOut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_kickOut->setText("强制下线");
    m_kickOut->setIcon(QIcon(":/assets/kickout.png"));
    m_kickOut->setIconSize(QSize(kActionIconSize, kActionIconSize));
    m_kickOut->setStyleSheet(QString("QPushButton { color: rgb(255,58,58); } ") +
                             kActionBackgrounds);
    m_kickOut->hide();
    actionRow->addWidget(m_kickOut);
    column->addWidget(m_actions);
}

void user_profile_view::connect_signals() {
    auto* user = m_user.data();
    // Queued connections run the slot from the card's event loop, even for a signal sent from
    // another thread, so widgets are touched in their own thread.
    connect(user, &model::user::profile_photo_changed, this,
            &user_profile_view::on_profile_photo_changed, Qt::QueuedConnection);
    connect(user, &model::user::username_changed, this, &user_profile_view::on_username_changed,
            Qt::QueuedConnection);
    connect(user, &model::user::companyname_changed, this,
            &user_profile_view::on_companyname_changed, Qt::QueuedConnection);
    connect(user, &model::user::jobtitle_changed, this,
            &user_profile_view::on_user_jobtitle_changed, Qt::QueuedConnection);
    connect(user, &model::user::online_status_changed, this,
            &user_profile_view::on_user_online_status_changed, Qt::QueuedConnection);
    connect(user, &model::user::role_changed, this, &user_profile_view::on_user_role_changed,
            Qt::QueuedConnection);
    connect(meetingsvc::instance(), &meetingsvc::on_permission_mode, this,
            &user_profile_view::on_permission_mode_changed, Qt::QueuedConnection);

    // Each editor pairs one getter, one setter and one service call; a mismatched set would still
    // compile, since the signatures are alike.
    connect(m_company, &widget::lineeditor::confirmed, this, [this] {
        commit(m_company, &model::user::company_name, &model::user::set_company_name,
               &service::user_svc::update_company_name);
    });
    connect(m_name, &widget::lineeditor::confirmed, this, [this] {
        commit(m_name, &model::user::nickname, &model::user::set_nickname,
               &service::user_svc::update_nick_name);
    });
    connect(m_jobTitle, &widget::lineeditor::confirmed, this, [this] {
        commit(m_jobTitle, &model::user::job_title, &model::user::set_job_title,
               &service::user_svc::update_honor);
    });
    // Cancelling reuses the change slots to put back the user's current value. They skip an editor
    // that is still editing, so canceled has to come after editing has ended.
    connect(m_company, &widget::lineeditor::canceled, this,
            &user_profile_view::on_companyname_changed);
    connect(m_name, &widget::lineeditor::canceled, this, &user_profile_view::on_username_changed);
    connect(m_jobTitle, &widget::lineeditor::canceled, this,
            &user_profile_view::on_user_jobtitle_changed);

    connect(m_remind, &QPushButton::clicked, this,
            [this] { meetingsvc::instance()->urge_one_urge({m_user->account_id()}); });
    connect(m_kickOut, &QPushButton::clicked, this,
            [this] { meetingsvc::instance()->kicked_out({m_user->account_id()}); });
    // Only the user's click designates: update_actions only mirrors the role on the switch.
    connect(m_presenter, &QPushButton::clicked, this, [this](bool checked) {
        // checked is the state after the click: on names this card's user as speaker, off names
        // the self user instead.
        const auto self = mediaboardsvc::instance()->self_user();
        if (checked)
            meetingsvc::instance()->bull_meeting_speaker(m_user->account_id());
        else if (self)
            meetingsvc::instance()->bull_meeting_speaker(self->account_id());
    });
}

// The three member pointers let one method serve all fields. With the job title at Engineer,
// confirming Engineer stops at the comparison and sends nothing; confirming Senior Engineer calls
// set_job_title and then update_honor. The user object holds the new text before the service is
// asked, and send returns nothing, so the result is not known here.
void user_profile_view::commit(widget::lineeditor* editor, QString (model::user::*value)() const,
                               void (model::user::*set)(const QString&),
                               void (service::user_svc::*send)(const QString&)) {
    const QString text = editor->text();
    if (text == (m_user.data()->*value)()) return;
    (m_user.data()->*set)(text);
    (m_users.get()->*send)(text);
}

bool user_profile_view::is_viewing_self() const {
    // Compares account ids, not pointers, so a second object for the same account still counts as
    // self; without a self user the answer is false.
    const auto self = mediaboardsvc::instance()->self_user();
    return self && self->account_id() == m_user->account_id();
}

void user_profile_view::on_profile_photo_changed() {
    // A photo smaller than its place (the default round head) shows at its own size in the
    // middle; a larger one fills the place, smoothly scaled and cut to it, never stretched.
    const QSize place(kPhotoWidth, kInfoHeight);
    const QImage photo = m_user->profile_photo();
    QImage shown(place, QImage::Format_ARGB32_Premultiplied);
    shown.fill(kPhotoBackdrop);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // One side over the limit is enough to scale: a 300 by 100 photo grows to 909 by 303 so that
    // it covers the place.
    const QSize size = photo.width() <= place.width() && photo.height() <= place.height()
                           ? photo.size()
                           : photo.size().scaled(place, Qt::KeepAspectRatioByExpanding);
    // A 100 by 100 photo lands at x (245 - 100) / 2 = 72 and y (303 - 100) / 2 = 101. A 606 by 606
    // photo is scaled to 303 by 303 and lands at x = -29, so 29 pixels on either side fall outside
    // and are cut.
    painter.drawImage(
        QRect(QPoint((place.width() - size.width()) / 2, (place.height() - size.height()) / 2),
              size),
        photo);
    painter.end();
    m_photo->setPixmap(QPixmap::fromImage(
        util::make_rounded_image(shown, kPhotoRadius, true, false, true, false)));
}

void user_profile_view::on_username_changed() {
    // Skipped while this editor is in use, so a change from elsewhere does not wipe the unfinished
    // text.
    if (!m_name->is_editing()) m_name->set_text(m_user->nickname());
}

void user_profile_view::on_companyname_changed() {
    if (!m_company->is_editing()) m_company->set_text(m_user->company_name());
}

void user_profile_view::on_user_jobtitle_changed() {
    if (!m_jobTitle->is_editing()) m_jobTitle->set_text(m_user->job_title());
}

void user_profile_view::on_user_online_status_changed() {
    update_actions();
}

void user_profile_view::on_user_role_changed() {
    update_actions();
}

// The mode is read from the room, not from the signal's argument, so the room must already hold
// the new mode when this queued slot runs.
void user_profile_view::on_permission_mode_changed(bool) {
    update_actions();
}

void user_profile_view::hide_actions() {
    m_presenter->hide();
    m_kickOut->hide();
    m_remind->hide();
    m_actions->hide();
    m_separator->hide();
}

void user_profile_view::show_presenter_state() {
    m_presenter->show();
    m_presenter->setChecked(m_user->is_presenter());
}

// Picks the action row for a host. The own card in permission mode gets the presenter switch
// alone. Another's card gets the reminder alone when that user is offline, and the removal button
// when online, joined in permission mode by the presenter switch and the separator. Each of these
// branches also hides the buttons it leaves out, because an earlier call may have shown them.
void user_profile_view::update_actions() {
    const auto self = mediaboardsvc::instance()->self_user();
    const bool host = self && self->is_host();
    const bool mode = mediaboardsvc::instance()->current_room()->permission_mode();
    if (!host) return;
    if (is_viewing_self()) {
        if (!mode) return;
        m_actions->show();
        show_presenter_state();
        m_separator->hide();
        m_kickOut->hide();
        m_remind->hide();
        return;
    }
    m_actions->show();
    if (m_user->is_online()) {
        m_remind->hide();
        m_kickOut->show();
        if (mode) {
            show_presenter_state();
            m_separator->show();
        } else {
            m_presenter->hide();
            m_separator->hide();
        }
    } else {
        m_presenter->hide();
        m_separator->hide();
        m_kickOut->hide();
        m_remind->show();
    }
}

}  // namespace mardusk::velorin::view
