#pragma once

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <QList>

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTextEdit;

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::model {
struct chat_message;
}

namespace mardusk::velorin::widget {
class elided_label;
}

namespace mardusk::velorin::view {

// The meeting's text chat as a floating card: expanded it lists the messages over an input;
// collapsed it previews the last message received for a few seconds and then hides.
class chatpanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kCollapsedHeight = 60;
    static constexpr int kExpandedHeight = 278;
    // How long a collapsed preview stays after the last message.
    static constexpr int kAutoHideMs = 3000;
    // The list keeps the newest messages only: a meeting's chat of any length costs the same.
    static constexpr int kMaxShownMessages = 1000;
    // Messages that arrive in a burst join the list together, at most this often: laying the
    // list out anew for every one of thousands of messages would hold the GUI thread for minutes.
    static constexpr int kBatchMs = 100;
    // The notice under an own message that could not be sent.
    static constexpr const char* kNotSentNotice = "消息发送失败";
    // The margin around the panel's card that holds its shadow, and the card's corner radius.
    static constexpr int kShadowSpread = 10;
    static constexpr int kCornerRadius = 10;

    explicit chatpanel(QWidget* parent);
    ~chatpanel() override;

    void show_panel(bool expanded);
    void close_panel();
    bool is_expanded() const { return m_expanded; }
    // A layout that holds the panel gives it the size of its form.
    QSize sizeHint() const override;

signals:
    void collapsed();
    void expanded();
    void closed();
    void new_message();
    void message_read();

public slots:
    void expand();
    void collapse();
    void sendmsg();
    void chatmsg_received(QString msg);
    void chatmsg_ack_received(QString msg);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load_history();
    void show_context_menu(const QPoint& at);
    void copy_message();
    QStandardItem* make_row(const model::chat_message& message) const;
    // Appends the row now when no batch is being gathered, else with the batch.
    void add_row(QStandardItem* row);
    void append_batch();
    // Drops the oldest rows beyond the list's size and shows the newest.
    void trim_and_scroll();

    bool m_expanded = false;
    QTimer m_autoHide;
    QTimer m_batchTimer;
    QList<QStandardItem*> m_batch;
    QWidget* m_card;
    QLabel* m_sender;
    widget::elided_label* m_preview;
    QStandardItemModel* m_messages;
    QListView* m_list;
    QFrame* m_separator;
    QTextEdit* m_input;
    QMenu* m_menu;
    QAction* m_copy;
    QPoint m_menuPosition;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::view
