/*
 * Joins the subject field, the outline and the notes below them to one treemodel and the minutes
 * service. load asks the service; its answer fills the model, then the subject and the outline,
 * and loaded goes out last. Edits run the other way: keys reach the delegate, whose signals
 * connect_delegate turns into tree calls on the current topic, while eventFilter handles the keys
 * of the field and the tree and commits the subject. The field's modified flag, shared by these
 * paths, decides whether the model's subject may replace the text. Refused edits return through
 * tell_refused.
 */
#include "view/meeting_minutes_view.h"

#include "model/treemodel.h"
#include "service/meeting_minutes_service.h"
#include "view/meeting_minutes_delegate.h"
#include "view/meeting_minutes_treeview.h"
#include "widget/styled_widget.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

namespace mardusk::velorin::view {

// The service is moved into the first member, and the model is built from that member, so
// m_service has to stay declared ahead of m_model. Code in the body must use m_service too, as the
// parameter is empty by then.
meeting_minutes_view::meeting_minutes_view(
    std::shared_ptr<service::meeting_minutes_service> service, QWidget* parent)
    : QWidget(parent),
      m_service(std::move(service)),
      m_delegate(new meeting_minutes_delegate(this)),
      m_tree(new meeting_minutes_treeview(this)),
      m_model(new model::treemodel(m_service, this)),
      m_subject(new QLineEdit(this)),
      m_clipped_note(new QLabel(this)),
      m_refused_note(new QLabel(this)),
      m_refused_shown(new QTimer(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet("border: none");
    auto* layout = new QGridLayout(this);

    m_subject->setMaxLength(kMaxSubjectLength);
    m_subject->setPlaceholderText("请输入会议主题");
    m_subject->setStyleSheet(
        "QLineEdit { border-top: none; border-left: none; border-right: none;"
        " border-bottom: 1px solid silver; margin-left: 5px; margin-right: 5px; }"
        " QLineEdit:focus { border-bottom: 2px solid rgb(59, 153, 252); }");
    m_subject->installEventFilter(this);
    m_subject->setFocus();
    layout->addWidget(m_subject, 0, 0, Qt::AlignVCenter);

    m_tree->installEventFilter(this);
    m_tree->setStyleSheet("border: none");
    // The tree does not take ownership of a delegate; this widget is its parent and keeps it
    // alive.
    m_tree->setItemDelegate(m_delegate);
    m_tree->setAnimated(true);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // select_and_edit relies on this trigger: when the current topic changes it leaves the opening
    // of the editor to Qt.
    m_tree->setEditTriggers(QAbstractItemView::CurrentChanged);
    m_tree->setHeaderHidden(true);
    // Every row is one line: the view lays out an outline of any length without asking each row
    // its height, which it would at every notice that arrives.
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The "more" picture follows the pointer.
    m_tree->viewport()->setAttribute(Qt::WA_Hover);

    connect(m_model, &model::treemodel::edit_refused, this, &meeting_minutes_view::tell_refused);
    // Comes before the header calls below, since the sections they set up exist only once the
    // model supplies its columns.
    m_tree->setModel(m_model);
    // Otherwise Qt would widen the last section, and column 1 would lose its fixed width to the
    // stretch meant for column 0.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_tree->header()->resizeSection(1, kMoreColumnWidth);
    connect_delegate();
    layout->addWidget(m_tree, 1, 0);

    // Topics too deep to keep are left out, and the user is told so.
    m_clipped_note->setStyleSheet("color: rgb(153, 153, 153); margin-left: 5px;");
    m_clipped_note->hide();
    layout->addWidget(m_clipped_note, 2, 0);
    // The text is written anew at every change, and a count back at 0 hides the note again.
    connect(m_model, &model::treemodel::clipped_topics_changed, this, [this] {
        const int clipped = m_model->clipped_topics();
        m_clipped_note->setText(QString("%1 个主题层级超过 %2 层，未显示")
                                    .arg(clipped)
                                    .arg(model::treemodel::kMaxDepth));
        m_clipped_note->setVisible(clipped > 0);
    });

    // The outline shows the server's again at once: the user learns what did not stay.
    m_refused_note->setStyleSheet("color: rgb(230, 67, 64); margin-left: 5px;");
    m_refused_note->setWordWrap(true);
    m_refused_note->hide();
    layout->addWidget(m_refused_note, 3, 0);
    m_refused_shown->setSingleShot(true);
    m_refused_shown->setInterval(kRefusedNoteMs);
    // The note lists every refusal since it last went away: the user has seen those.
    connect(m_refused_shown, &QTimer::timeout, this, [this] {
        m_refused_note->hide();
        m_refused_lines.clear();
    });

    connect(m_service.get(), &service::meeting_minutes_service::minutes_list_retrieved, this,
            &meeting_minutes_view::on_minutes_list_retrieved);
    connect(m_service.get(), &service::meeting_minutes_service::minutes_list_retrieve_failed, this,
            &meeting_minutes_view::on_minutes_list_retrieve_failed);
}

// The signals are handled without an index of their own: each handler looks up the current topic
// when it runs. That is why handlers that change the structure first save what they need
// afterwards.
void meeting_minutes_view::connect_delegate() {
    using delegate = meeting_minutes_delegate;
    auto* tree = m_tree;
    // The topic being edited: the selection's current row, in column 0.
    auto current = [tree] {
        // The selection model is asked for at each call, as the tree gets a new one whenever a
        // model is set.
        const QModelIndex index = tree->selectionModel()->currentIndex();
        return index.sibling(index.row(), 0);
    };
    connect(m_delegate, &delegate::close_editor_and_insert_after, this,
            [tree, current] { tree->insert_sibling_after(current()); });
    connect(m_delegate, &delegate::close_editor_and_insert_before, this,
            [tree, current] { tree->insert_sibling_before(current()); });
    // An empty topic that goes leaves its sub-topics in its place.
    connect(m_delegate, &delegate::remove, this, [tree, current] {
        if (current().isValid()) tree->remove_topic(current());
    });
    connect(m_delegate, &delegate::current_become_child, this, [tree, current] {
        const QModelIndex topic = current();
        // The new parent is the sibling just above. For the first sibling the row asked for is -1,
        // which gives an invalid index, and the topic stays where it is.
        const QModelIndex previous = topic.sibling(topic.row() - 1, 0);
        if (topic.isValid() && previous.isValid()) tree->sibling_to_child(topic, previous);
    });
    connect(m_delegate, &delegate::current_become_sibling, this, [tree, current] {
        const QModelIndex topic = current();
        // A top-level topic has no parent to move out of, so the signal has no effect on it.
        if (topic.parent().isValid()) tree->child_to_sibling(topic, topic.parent());
    });
    connect(m_delegate, &delegate::expand, this, [tree, current] { tree->expand(current()); });
    connect(m_delegate, &delegate::collapse, this, [tree, current] { tree->collapse(current()); });
    connect(m_delegate, &delegate::promote_next_siblings_then_remove_current, this,
            [tree, current] {
                const QModelIndex topic = current();
                if (!topic.isValid()) return;
                // The place is noted before the topic goes. Its first sub-topic then holds that
                // row, or the next sibling if it had none: removing row 2 with sub-topics A and B
                // puts A at 2, and A gets the editor. When the last row went without sub-topics,
                // no editor opens here.
                const int row = topic.row();
                const QPersistentModelIndex parent(topic.parent());
                tree->remove_topic(topic);
                const QModelIndex next = tree->model()->index(row, 0, parent);
                if (next.isValid()) tree->select_and_edit(next);
            });
    connect(m_delegate, &delegate::promote_current_and_next_siblings, this, [this, tree, current] {
        const QModelIndex topic = current();
        if (!topic.parent().isValid()) return;
        // The outdent itself would go nowhere (sub-topics left out would come up): the siblings
        // stay where they are, as everywhere else.
        if (m_model->outdent_reveals_clipped(topic)) return;
        const QPersistentModelIndex kept(topic);
        // The siblings are adopted before the outdent, while they still follow the topic. With a,
        // b and c under P, outdenting b first puts c under b, then b after P, and P keeps a. The
        // other way round, the topics after P would be taken instead.
        tree->siblings_to_child(topic);
        // The topic's own row and parent are looked up again through the persistent index, since
        // rows have moved.
        tree->child_to_sibling(kept, kept.parent());
    });
}

void meeting_minutes_view::load() {
    m_service->get_list_by_node();
}

void meeting_minutes_view::on_minutes_list_retrieved(const QJsonObject& data) {
    m_model->load(data);
    // A subject being typed stays until the user confirms it.
    if (!m_subject->isModified())
        m_subject->setText(m_model->headerData(0, Qt::Horizontal).toString());
    // Follows the model's load, as it walks the rows the model has at that moment.
    m_tree->expand_branches();
    emit loaded();
}

void meeting_minutes_view::on_minutes_list_retrieve_failed() {
    emit load_failed();
}

void meeting_minutes_view::tell_refused(model::treemodel::refused_edit what, const QString& text,
                                        int edit) {
    using refused = model::treemodel::refused_edit;
    // A long text is cut with an ellipsis at half the view's width, which leaves room for the
    // words around it.
    const QString name =
        m_refused_note->fontMetrics().elidedText(text, Qt::ElideRight, width() / 2);
    QString line;
    switch (what) {
        case refused::subject:
            line = QString("会议主题“%1”未能保存").arg(name);
            // The field shows what the minutes are called, unless the user is typing anew.
            if (!m_subject->isModified())
                m_subject->setText(m_model->headerData(0, Qt::Horizontal).toString());
            break;
        case refused::create:
        case refused::rename:
            line = QString("主题“%1”未能保存").arg(name);
            break;
        case refused::remove:
            line = QString("主题“%1”未能删除").arg(name);
            break;
        case refused::move:
            line = QString("主题“%1”未能移动").arg(name);
            break;
    }
    // One edit refused in several commands (a topic removed with its sub-topics) is one line.
    if (!m_refused_lines.contains(edit)) {
        m_refused_lines.insert(edit, line);
        // Rebuilt from the whole map, which sorts by edit number: if edit 7 is refused before edit
        // 5, the line of 5 still comes out on top.
        m_refused_note->setText(QStringList(m_refused_lines.values()).join('\n'));
    }
    m_refused_note->show();
    // Restarts a running timer, so the 8 seconds count from the latest refusal: with refusals at 0
    // and 5 seconds, both lines go at 13.
    m_refused_shown->start();
}

void meeting_minutes_view::commit_subject() {
    // An empty field names nothing, and its modified flag stays as it is, so a subject the user
    // has cleared is not filled in again by a reload.
    if (m_subject->text().isEmpty()) return;
    m_model->setHeaderData(0, Qt::Horizontal, m_subject->text(), Qt::EditRole);
    // From here on the model's subject may replace the text, as when the minutes load again or the
    // server refuses this name.
    m_subject->setModified(false);
}

void meeting_minutes_view::edit_first_topic() {
    if (m_model->rowCount() == 0) m_model->insertRow(0);
    // After an insert this is the new topic, since it went in at row 0; otherwise it is the topic
    // already there.
    m_tree->select_and_edit(m_model->index(0, 0));
}

// True means the key ends here. Return and Enter do so even with an empty field, where the cursor
// simply stays.
bool meeting_minutes_view::subject_key(QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_subject->text().isEmpty()) {
                commit_subject();
                edit_first_topic();
            }
            return true;
        case Qt::Key_Down:
            // No commit is needed here: once the topic's editor takes the focus, the field's
            // FocusOut reaches eventFilter, which commits.
            edit_first_topic();
            return false;
        default:
            return false;
    }
}

bool meeting_minutes_view::eventFilter(QObject* object, QEvent* event) {
    if (object == m_subject) {
        if (event->type() == QEvent::KeyPress) return subject_key(static_cast<QKeyEvent*>(event));
        const bool left = event->type() == QEvent::FocusOut ||
                          (event->type() == QEvent::Hide && m_subject->isWindow());
        // A FocusOut can also come while the field remains the application's focus widget, as when
        // its context menu pops up; the user has not left it then, and nothing is saved.
        if (left && QApplication::focusWidget() != m_subject) commit_subject();
        return false;
    }
    if (object == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Keeps both keys from the tree view's own handling when the tree itself receives them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        // Up on the first top-level topic leads back to the subject, the counterpart of Down in
        // subject_key. The text is selected, so typing replaces it. The event still goes on to the
        // tree.
        if (key == Qt::Key_Up && m_tree->currentIndex().isValid() &&
            !m_tree->currentIndex().parent().isValid() && m_tree->currentIndex().row() == 0) {
            m_subject->setFocus();
            m_subject->selectAll();
        }
    }
    return QWidget::eventFilter(object, event);
}

// Qt does not draw a style sheet's background for a QWidget subclass by itself, hence the
// override.
void meeting_minutes_view::paintEvent(QPaintEvent*) {
    widget::paint_styled_background(this);
}

}  // namespace mardusk::velorin::view
