/*
 * Looks up one user by the text in the field and offers the hit for the shared model of selected
 * members. A search ends in one of two queued slots: on_user_found() shows photo, name and add
 * button, and on_user_not_found() shows a message instead. The message and the hit replace each
 * other, and every show of the page starts with both hidden and the field empty.
 */
#include "view/invitation_view_search.h"

#include "model/contacts_item_model.h"
#include "service/mediaboardsvc.h"
#include "service/user_svc.h"
#include "util/image_helpers.h"
#include "util/readable_text.h"
#include "view/contacts_item.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

invitation_view_search::invitation_view_search(model::contacts_item_model* selected,
                                               QWidget* parent)
    : QWidget(parent),
      m_selected(selected),
      m_users(std::make_unique<service::user_svc>()),
      m_field(new QLineEdit),
      m_status(new QLabel),
      m_photo(new QLabel),
      m_name(new QLabel),
      m_add(new QPushButton("添加")) {
    auto* layout = new QVBoxLayout(this);
    m_field->setMaxLength(100);
    m_field->setFixedWidth(350);
    m_field->setClearButtonEnabled(true);
    auto* searchAction =
        m_field->addAction(QIcon(":/assets/search.png"), QLineEdit::TrailingPosition);
    connect(searchAction, &QAction::triggered, this, &invitation_view_search::search);
    m_field->setPlaceholderText("请输入手机号/邮箱");
    // Lets eventFilter() see the field's key presses before the field does.
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 0, Qt::AlignHCenter);
    layout->addSpacing(30);
    m_status->setObjectName("status");
    m_status->setStyleSheet("border: none");
    m_photo->setObjectName("photo");
    m_photo->setStyleSheet("border: none;");
    m_name->setStyleSheet("border: none");
    m_name->setTextFormat(Qt::PlainText);
    for (QLabel* label : {m_status, m_photo, m_name}) {
        label->hide();
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(10);
    m_add->setObjectName("add");
    m_add->hide();
    m_add->setFixedSize(90, 32);
    m_add->setStyleSheet(
        "QPushButton { color: rgb(79, 193, 176); "
        "border: 1px solid rgb(79, 193, 176); border-radius: 16px; } "
        "QPushButton:hover { color: white; background-color: rgb(79, 193, 176); }");
    connect(m_add, &QPushButton::clicked, this, &invitation_view_search::add_found_user);
    layout->addWidget(m_add, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Queued, so a result is handled from the event loop and never inside the search_user() call
    // that caused it.
    connect(m_users.get(), &service::user_svc::user_found, this,
            &invitation_view_search::on_user_found, Qt::QueuedConnection);
    connect(m_users.get(), &service::user_svc::user_not_found, this,
            &invitation_view_search::on_user_not_found, Qt::QueuedConnection);
}

// Defined here because the header only forward-declares service::user_svc, and unique_ptr needs
// the complete type to delete it.
invitation_view_search::~invitation_view_search() = default;

void invitation_view_search::search() {
    m_users->search_user(m_field->text());
}

void invitation_view_search::on_user_found(QJsonObject result) {
    m_found = std::make_unique<model::user>();
    // Replacing m_found destroyed the earlier user and its connections, so the raw pointer
    // captured below is used only while its user lives.
    const model::user* found = m_found.get();
    // Connected before read_json(), so a photo change signalled during the reading is not missed.
    connect(found, &model::user::profile_photo_changed, this, [this, found] {
        const QImage photo = found->profile_photo().scaled(kPhotoSize, kPhotoSize);
        m_photo->setPixmap(QPixmap::fromImage(util::make_round_image(photo)));
    });
    // Removes the earlier hit's picture, which would otherwise stand beside the new name until a
    // new photo arrives. It must come before read_json(), so that it cannot wipe the new one.
    m_photo->clear();
    m_found->read_json(result);
    m_name->setText(util::readable_text(m_found->nickname(), "found user's name"));
    m_status->hide();
    show_hit(true);
}

void invitation_view_search::on_user_not_found() {
    show_status("用户不存在");
}

// Adds the hit unless it is already selected or is the user themselves. Each outcome shows a
// message, which also hides the add button. Without a known self user the second check is skipped.
void invitation_view_search::add_found_user() {
    if (!m_found) return;
    const auto self = service::mediaboardsvc::instance()->self_user();
    if (m_selected->find_item(m_found->account_id())) {
        show_status("用户已添加");
    } else if (self && m_found->account_id() == self->account_id()) {
        show_status("不能添加自己");
    } else {
        auto* item = new contacts_item(m_found->account_id(), m_found->head_pic());
        // Takes the name from the label, so the member list shows the same readable text as the
        // hit.
        item->setText(m_name->text());
        m_selected->appendRow(item);
        show_status("用户已添加");
    }
}

void invitation_view_search::show_status(const QString& text) {
    m_status->setText(text);
    m_status->show();
    show_hit(false);
}

void invitation_view_search::show_hit(bool on) {
    m_photo->setVisible(on);
    m_name->setVisible(on);
    m_add->setVisible(on);
}

// Escape clears the field, and Enter on either part of the keyboard searches if there is text.
// Returning true keeps these keys from the field and from the window around it, where a dialog
// could close on them.
bool invitation_view_search::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            m_field->clear();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_field->text().isEmpty()) search();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void invitation_view_search::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_field->clear();
    m_status->hide();
    show_hit(false);
}

}  // namespace mardusk::velorin::view
