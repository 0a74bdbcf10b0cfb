/*
 * Draws the rows of the minutes outline and runs the line editor of a topic. Events of an open
 * editor arrive in eventFilter(), which sends key presses to key_pressed() and a loss of focus to
 * focus_left(). Text is saved by commit_and_close(), while changes to the tree's structure are
 * only signalled and left to whoever is connected. The delegate itself keeps no editing state; it
 * reads everything from the editor.
 */
#include "view/meeting_minutes_delegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace mardusk::velorin::view {

meeting_minutes_delegate::meeting_minutes_delegate(QObject* parent)
    : QStyledItemDelegate(parent), m_more(":/assets/meeting_minutes_more_hover.png") {}

QWidget* meeting_minutes_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setMaxLength(kMaxTopicLength);
    editor->setPlaceholderText("输入会议纪要内容");
    return editor;
}

void meeting_minutes_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    if (index.column() == 0) {
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    } else if (index.column() == 1) {
        // The picture is drawn only under the mouse. Its 32 pixels are centred in the cell, which
        // leaves 2 pixels on each side of a 36-pixel cell.
        if (!(option.state & QStyle::State_MouseOver)) return;
        QRect icon(0, 0, kMoreIcon, kMoreIcon);
        icon.moveCenter(option.rect.center());
        painter->drawPixmap(icon, m_more);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
}

QSize meeting_minutes_delegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    if (index.column() == 1) return {kMoreCell, kMoreCell};
    return QStyledItemDelegate::sizeHint(option, index);
}

void meeting_minutes_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    // isModified() becomes true through the user's edits and is reset by setText(), so the first
    // fill of a new editor passes this check.
    if (line && line->isModified()) return;
    QStyledItemDelegate::setEditorData(editor, index);
}

bool meeting_minutes_delegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress)
        return key_pressed(editor, static_cast<QKeyEvent*>(event));
    // Hiding counts as leaving only for an editor that is a window of its own.
    const bool left =
        event->type() == QEvent::FocusOut || (event->type() == QEvent::Hide && editor->isWindow());
    if (left) {
        const QWidget* focused = QApplication::focusWidget();
        // If the focus is still on the editor or went to a child of it, editing goes on. With no
        // focused widget at all, the editor counts as left.
        if (focused != editor && !editor->isAncestorOf(focused)) focus_left(editor);
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// The order matters: the view stores the text on commitData and may dispose of the editor on
// closeEditor.
void meeting_minutes_delegate::commit_and_close(QLineEdit* editor) {
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// A topic left empty first gets its text back by undo: "Plan" cleared in one go returns and is
// committed. Only when undo brings nothing back, as in a new topic never typed into, is removal
// asked for.
void meeting_minutes_delegate::focus_left(QLineEdit* editor) {
    if (editor->text().isEmpty()) editor->undo();
    if (editor->text().isEmpty()) {
        emit remove(editor);
        return;
    }
    commit_and_close(editor);
}

bool meeting_minutes_delegate::key_pressed(QLineEdit* editor, QKeyEvent* key) {
    // Both are read before the switch because undo and commit can change the editor. A false
    // return lets the line edit handle the key as well.
    const bool empty = editor->text().isEmpty();
    const bool atStart = editor->cursorPosition() == 0;
    const bool controlOnly = key->modifiers() == Qt::ControlModifier;
    switch (key->key()) {
        case Qt::Key_Escape:
            // Escape takes back the typing and stays in the editor. Only a topic that was empty
            // before and after the undo is closed and removed.
            editor->undo();
            if (empty && editor->text().isEmpty()) {
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                emit remove(editor);
            }
            return true;
        case Qt::Key_Tab:
            emit current_become_child(editor);
            return true;
        case Qt::Key_Backspace:
            // Past the start, Backspace deletes a character as usual; at the start there is
            // nothing to its left, so it edits the structure instead.
            if (!atStart) return false;
            if (empty)
                emit promote_next_siblings_then_remove_current(editor);
            else
                emit promote_current_and_next_siblings(editor);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (empty) return true;
            // Saved before the insertion is signalled, so the new topic is added next to one whose
            // text is already stored. With the cursor in front of "Plan" the new topic goes before
            // it, otherwise after it.
            commit_and_close(editor);
            if (atStart)
                emit close_editor_and_insert_before(editor);
            else
                emit close_editor_and_insert_after(editor);
            return true;
        case Qt::Key_Delete:
            if (empty) emit promote_next_siblings_then_remove_current(editor);
            return false;
        case Qt::Key_Left:
            if (atStart || controlOnly) emit collapse();
            return false;
        case Qt::Key_Right:
            if (editor->cursorPosition() >= editor->text().size() - 1 || controlOnly) emit expand();
            return false;
        default:
            return false;
    }
}

}  // namespace mardusk::velorin::view
