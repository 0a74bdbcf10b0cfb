#pragma once

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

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
    // The notice under an own message that could not be sent.
    static constexpr const char* kNotSentNotice = "消息发送失败";

    explicit chatpanel(QWidget* parent);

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

    bool m_expanded = false;
    QTimer m_autoHide;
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
