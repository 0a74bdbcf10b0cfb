#pragma once

#include "model/treemodel.h"

#include <QJsonObject>
#include <QMap>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTimer;
namespace mardusk::velorin::service {
class meeting_minutes_service;
}

namespace mardusk::velorin::view {

class meeting_minutes_delegate;
class meeting_minutes_treeview;

// The minutes page: the meeting subject over the outline of topics.
class meeting_minutes_view : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSubjectLength = 20;
    static constexpr int kMoreColumnWidth = 36;
    // How long the note of a refused edit stays.
    static constexpr int kRefusedNoteMs = 8000;

    meeting_minutes_view(std::shared_ptr<service::meeting_minutes_service> service,
                         QWidget* parent);

    // Asks the server for the minutes.
    void load();

    QLineEdit* subject() const { return m_subject; }
    meeting_minutes_treeview* outline() const { return m_tree; }
    model::treemodel* tree_model() const { return m_model; }
    // Says how many topics are left out for their depth; hidden while none are.
    QLabel* clipped_note() const { return m_clipped_note; }
    // Says which own edits the server refused, one line each, for a while after the last.
    QLabel* refused_note() const { return m_refused_note; }

signals:
    void loaded();
    void load_failed();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_minutes_list_retrieved(const QJsonObject& data);
    void on_minutes_list_retrieve_failed();

private:
    void connect_delegate();
    void tell_refused(model::treemodel::refused_edit what, const QString& text, int edit);
    // Names the minutes after the subject field's text, when it has one.
    void commit_subject();
    // The first topic (made when the outline is empty) gets the editor.
    void edit_first_topic();
    bool subject_key(QKeyEvent* key);

    std::shared_ptr<service::meeting_minutes_service> m_service;
    meeting_minutes_delegate* m_delegate;
    meeting_minutes_treeview* m_tree;
    model::treemodel* m_model;
    QLineEdit* m_subject;
    QLabel* m_clipped_note;
    QLabel* m_refused_note;
    QTimer* m_refused_shown;
    // The lines of the refusal note, per edit of the user's, in the order made.
    QMap<int, QString> m_refused_lines;
};

}  // namespace mardusk::velorin::view
