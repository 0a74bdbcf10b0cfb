#pragma once

#include <QJsonObject>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace mardusk::velorin::model {
class treemodel;
}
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

    meeting_minutes_view(std::shared_ptr<service::meeting_minutes_service> service,
                         QWidget* parent);

    // Asks the server for the minutes.
    void load();

    QLineEdit* subject() const { return m_subject; }
    meeting_minutes_treeview* outline() const { return m_tree; }
    model::treemodel* tree_model() const { return m_model; }
    // Says how many topics are left out for their depth; hidden while none are.
    QLabel* clipped_note() const { return m_clipped_note; }

signals:
    void loaded();
    void load_failed();
    // The replica drifted from the server's: the minutes should be reloaded.
    void data_staled();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_minutes_list_retrieved(const QJsonObject& data);
    void on_minutes_list_retrieve_failed();
    void on_sync_error();

private:
    void connect_delegate();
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
};

}  // namespace mardusk::velorin::view
