/*
 * Receives, lists and sends the text chat of a meeting room. A message from the chat service is
 * parsed, put in the preview and made into a row, which joins the model at once or waits in
 * m_batch while the batch timer runs. The user's own messages become rows too but flush the batch
 * right away, and joining a room puts the history above the rows already there. m_expanded tells
 * the two forms apart, and show_panel applies the form before the panel is shown. The auto-hide
 * timer closes a collapsed panel.
 */
#include "view/chatpanel.h"

#include "model/chat_message.h"
#include "model/user.h"
#include "service/chatsvc.h"
#include "service/mediaboardsvc.h"
#include "util/logger.h"
#include "util/readable_text.h"
#include "view/chat_item_delegate.h"
#include "widget/elided_label.h"
#include "widget/panel_style.h"
#include "widget/styled_widget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace mardusk::velorin::view {

using service::chatsvc;
using service::mediaboardsvc;

// The widgets made without a parent get one when a layout takes them in. Neither form is applied
// here: show_panel and chatmsg_received do that before they call show().
chatpanel::chatpanel(QWidget* parent)
    : QWidget(parent),
      m_card(new QWidget),
      m_sender(new QLabel("sender: ")),
      m_preview(new widget::elided_label(QString())),
      m_messages(new QStandardItemModel(this)),
      m_list(new QListView),
      m_separator(new QFrame),
      m_input(new QTextEdit),
      m_menu(new QMenu(this)),
      m_logger(util::logger::make("chatpanel")) {
    setMinimumSize(kWidth, kCollapsedHeight);
    setMaximumSize(kWidth, kExpandedHeight);
    // A child hidden explicitly stays hidden when its parent is shown; without this the panel
    // would appear along with it.
    hide();

    m_copy = m_menu->addAction(tr("复制"));
    connect(m_copy, &QAction::triggered, this, &chatpanel::copy_message);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(kShadowSpread, kShadowSpread, kShadowSpread, kShadowSpread);
    m_card->setStyleSheet(QString("QWidget { background-color: rgba(255, 255, 255, 235); "
                                  "border-radius: %1; border: 1px solid silver; }")
                              .arg(kCornerRadius));
    // The card and the content share one grid cell. The card is added first, so the labels, list
    // and input stack above it.
    layout->addWidget(m_card, 0, 0);
    auto* content = new QVBoxLayout;
    layout->addLayout(content, 0, 0);

    auto* previewRow = new QHBoxLayout;
    previewRow->addSpacing(10);
    m_sender->setStyleSheet("QLabel { color: rgb(190, 190, 190); border: none; }");
    m_sender->setWordWrap(false);
    // The name comes with the message: as plain text, markup in it is shown as it stands instead
    // of being rendered.
    m_sender->setTextFormat(Qt::PlainText);
    previewRow->addWidget(m_sender);
    m_preview->setStyleSheet("border: none;");
    previewRow->addWidget(m_preview);
    previewRow->addSpacing(10);
    content->addLayout(previewRow);

    // A view does not take ownership of its delegate or model, so the panel is made the parent of
    // both.
    m_list->setItemDelegate(new chat_item_delegate(this));
    m_list->setSpacing(6);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setModel(m_messages);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::customContextMenuRequested, this, &chatpanel::show_context_menu);
    m_list->setStyleSheet(QString("QListView { border: none; background-color: transparent; }") +
                          widget::kThinScrollBarStyle);
    content->addWidget(m_list);

    m_separator->setObjectName("line");
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setStyleSheet(
        "border-top: none; border-left: none; border-right: none; "
        "border-bottom: 1px solid rgb(153, 153, 153);");
    content->addWidget(m_separator);

    m_input->setStyleSheet(QString("QTextEdit { border: none; min-height: 50px; "
                                   "max-height: 50px; background-color: transparent; }") +
                           widget::kThinScrollBarStyle);
    m_input->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_input->setPlaceholderText("在此输入聊天消息...");
    m_input->installEventFilter(this);
    content->addWidget(m_input);

    m_autoHide.setInterval(kAutoHideMs);
    connect(&m_autoHide, &QTimer::timeout, this, &chatpanel::close_panel);
    m_batchTimer.setInterval(kBatchMs);
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &chatpanel::append_batch);

    auto* chat = chatsvc::instance();
    // Queued, so the slots run from the panel's event loop and not inside the service's emit,
    // whichever thread that happens on.
    connect(chat, &chatsvc::on_chatmsg_recvd, this, &chatpanel::chatmsg_received,
            Qt::QueuedConnection);
    connect(chat, &chatsvc::on_chatmsg_ack_recvd, this, &chatpanel::chatmsg_ack_received,
            Qt::QueuedConnection);
    connect(mediaboardsvc::instance(), &mediaboardsvc::on_join_room, this, &chatpanel::load_history,
            Qt::QueuedConnection);
}

chatpanel::~chatpanel() {
    // Rows still waiting belong to no model yet, so nothing else would delete them.
    qDeleteAll(m_batch);
}

QSize chatpanel::sizeHint() const {
    return QSize(kWidth, m_expanded ? kExpandedHeight : kCollapsedHeight);
}

void chatpanel::expand() {
    // Set before updateGeometry, which makes a layout ask sizeHint again, and sizeHint reads this
    // flag.
    m_expanded = true;
    m_autoHide.stop();
    m_sender->hide();
    m_preview->hide();
    m_list->show();
    m_separator->show();
    m_input->show();
    // trim_and_scroll does not scroll a hidden list, so rows that came in meanwhile are brought
    // into view here.
    m_list->scrollToBottom();
    resize(kWidth, kExpandedHeight);
    updateGeometry();
    emit expanded();
    emit message_read();
}

void chatpanel::collapse() {
    m_expanded = false;
    m_autoHide.start();
    m_sender->show();
    m_preview->show();
    m_list->hide();
    m_separator->hide();
    m_input->hide();
    resize(kWidth, kCollapsedHeight);
    updateGeometry();
    emit collapsed();
}

void chatpanel::show_panel(bool expanded) {
    // Asking for the form already on screen emits nothing and does not restart the countdown. A
    // hidden panel goes through expand or collapse even when m_expanded already matches.
    if (isVisible() && m_expanded == expanded) return;
    if (expanded)
        expand();
    else
        collapse();
    show();
}

void chatpanel::close_panel() {
    if (!isVisible()) return;
    // The timer repeats until it is stopped.
    m_autoHide.stop();
    hide();
    emit closed();
}

// With no local user it returns early and the typed text stays in the input. Past that point the
// input is cleared even when the send fails; the text then remains in the list, above the notice.
void chatpanel::sendmsg() {
    const auto self = mediaboardsvc::instance()->self_user();
    if (!self) {
        m_logger->warn("no local user in the room: the chat message is not sent");
        return;
    }
    const auto message =
        model::chat_message::make_text(mediaboardsvc::instance()->room_id(), self->account_id(),
                                       self->nickname(), m_input->toPlainText());
    const bool sent = chatsvc::instance()->send_chatmsg(message.to_text());
    // The user's own message shows at once, after any that are waiting.
    m_batch.append(make_row(message));
    // A message that went nowhere says so under itself: the user can send it again.
    if (!sent) {
        model::chat_message notice;
        notice.superType = model::chat_message::kNotice;
        notice.message = kNotSentNotice;
        m_batch.append(make_row(notice));
    }
    // Flushing now keeps the order: with two received rows waiting, the list gets those two, then
    // the own message, then the notice if there is one.
    append_batch();
    m_input->clear();
}

// The preview is updated in the expanded form too, so a later collapse shows the latest message.
// new_message is emitted only when the list is not on screen.
void chatpanel::chatmsg_received(QString msg) {
    const auto message = model::chat_message::parse(msg);
    if (!message) {
        m_logger->warn("a chat message that is no JSON object was dropped");
        return;
    }
    m_sender->setText(util::readable_text(message->nickName, "chat sender name") + ": ");
    m_preview->set_text(message->message);
    add_row(make_row(*message));
    if (!isVisible()) {
        // Comes before show(): it sets the small form and starts the countdown, whichever form the
        // panel was closed in.
        collapse();
        show();
        emit new_message();
    } else if (!m_expanded) {
        m_autoHide.start();
        emit new_message();
    }
}

void chatpanel::chatmsg_ack_received(QString) {}

// A reply without a "result" array reads as an empty array and adds no rows.
void chatpanel::load_history() {
    const QJsonDocument reply =
        QJsonDocument::fromJson(chatsvc::instance()->get_chat_list(QString()).toUtf8());
    // Each element goes on top of the ones before: the first ends nearest the newer rows, and
    // only as many as the list keeps are made at all.
    QList<QStandardItem*> rows;
    for (const QJsonValue& element : reply.object().value("result").toArray()) {
        if (m_messages->rowCount() + rows.size() >= kMaxShownMessages) break;
        if (!element.isObject()) {
            m_logger->warn("a chat history entry that is no JSON object was dropped");
            continue;
        }
        rows.prepend(make_row(model::chat_message::from_json(element.toObject())));
    }
    // A reply of [a, b, c] goes in as c, b, a above the present rows. With 990 rows present, ten
    // are made and the loop ends.
    m_messages->invisibleRootItem()->insertRows(0, rows);
    trim_and_scroll();
}

// Takes over the row. Of messages at 0, 30 and 60 ms after a quiet time, the first shows at once
// and starts the timer; the other two join together at about 100 ms.
void chatpanel::add_row(QStandardItem* row) {
    if (m_batchTimer.isActive()) {
        // Rows that would be dropped at once are not kept waiting.
        if (m_batch.size() == kMaxShownMessages) delete m_batch.takeFirst();
        m_batch.append(row);
        return;
    }
    m_messages->appendRow(row);
    trim_and_scroll();
    m_batchTimer.start();
}

void chatpanel::append_batch() {
    // With nothing gathered the single-shot timer stays idle, so the next message is shown without
    // a wait.
    if (m_batch.isEmpty()) return;
    // The exchange empties m_batch as the model takes the rows over; left in the list, they would
    // be deleted a second time by the destructor.
    m_messages->invisibleRootItem()->appendRows(std::exchange(m_batch, {}));
    trim_and_scroll();
    m_batchTimer.start();
}

void chatpanel::trim_and_scroll() {
    // With 1003 rows the excess is 3: rows 0 to 2, the oldest, go and their items are deleted with
    // them.
    const int excess = m_messages->rowCount() - kMaxShownMessages;
    if (excess > 0) m_messages->removeRows(0, excess);
    // Scrolling lays the list out at once: a hidden list waits until it is shown.
    if (m_list->isVisible()) m_list->scrollToBottom();
}

// The caller owns the new row until a model takes it. The nickname stored under its role is what
// copy_message reads back.
QStandardItem* chatpanel::make_row(const model::chat_message& message) const {
    // A row is laid out and drawn on every scroll and resize: it holds only what a person reads.
    auto* item = new QStandardItem(util::readable_text(message.message, "chat message"));
    item->setEditable(false);
    item->setSelectable(false);
    item->setData(message.accountId, chat_account_id_role);
    item->setData(util::readable_text(message.nickName, "chat sender name"), chat_nickname_role);
    item->setData(message.messageId, chat_message_id_role);
    item->setData(message.superType, chat_super_type_role);
    return item;
}

void chatpanel::show_context_menu(const QPoint& at) {
    m_copy->setEnabled(m_list->indexAt(at).isValid());
    // popup() returns before the user chooses, so the position is kept for copy_message. It is in
    // viewport coordinates, as indexAt expects.
    m_menuPosition = at;
    m_menu->popup(m_list->viewport()->mapToGlobal(at));
}

void chatpanel::copy_message() {
    const QModelIndex index = m_list->indexAt(m_menuPosition);
    if (!index.isValid()) return;
    QApplication::clipboard()->setText(index.data(chat_nickname_role).toString() + ": " +
                                       index.data(Qt::DisplayRole).toString());
}

// Returning true keeps the key from the text edit. Return is thus never a line break, not even
// with Shift, as modifiers are not looked at. An empty input sends nothing, while spaces alone
// count as text.
bool chatpanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            m_input->clear();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_input->toPlainText().isEmpty()) sendmsg();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void chatpanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_input->setFocus(Qt::OtherFocusReason);
}

void chatpanel::paintEvent(QPaintEvent*) {
    widget::paint_styled_background(this);
    QPainter painter(this);
    // Drawn on the panel itself, in the margin the layout leaves around the card; child widgets
    // are painted later and lie on top.
    widget::paint_card_shadow(painter, m_card->geometry(), kCornerRadius, kShadowSpread);
}

}  // namespace mardusk::velorin::view
