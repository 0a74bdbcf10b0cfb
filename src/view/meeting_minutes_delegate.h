#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

class QLineEdit;

namespace mardusk::velorin::view {

// Draws the outline's rows (the topic, and the "more" picture of the hovered column 1) and turns
// keys in a topic's editor into structure edits, the way an outliner does.
class meeting_minutes_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The server's limit on a topic's text.
    static constexpr int kMaxTopicLength = 20;
    static constexpr int kMoreCell = 36;
    static constexpr int kMoreIcon = 32;

    explicit meeting_minutes_delegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // An editor the user has typed into keeps its text: another's rename or a reload of the
    // topic must not throw the typing away, and the user's confirm sends it as usual.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

signals:
    void close_editor_and_insert_before(QWidget* editor);
    void close_editor_and_insert_after(QWidget* editor);
    void remove(QWidget* editor);
    void current_become_sibling(QWidget* editor);
    void current_become_child(QWidget* editor);
    void expand();
    void collapse();
    void promote_next_siblings_then_remove_current(QWidget* editor);
    void promote_current_and_next_siblings(QWidget* editor);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // True when the key was consumed.
    bool key_pressed(QLineEdit* editor, QKeyEvent* key);
    // The editor lost the focus: a text is kept, an empty topic goes.
    void focus_left(QLineEdit* editor);
    void commit_and_close(QLineEdit* editor);

    QPixmap m_more;
};

}  // namespace mardusk::velorin::view
