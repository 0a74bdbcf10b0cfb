#pragma once

#include "conference/live_source.h"

#include <QWidget>

#include <vector>

class QListView;
class QModelIndex;
class QPushButton;
class QStringListModel;

namespace velorin::conference {
class live_source_interface;
}

Q_DECLARE_METATYPE(velorin::conference::live_source)

namespace mardusk::velorin::widget {

// The picker's second page: the windows of other programs, one to choose with "开始".
class VLWindowListView : public QWidget {
    Q_OBJECT
public:
    // The source is the dialog's and outlives the view.
    VLWindowListView(::velorin::conference::live_source_interface* source, QWidget* parent);

    // Appends the windows the source finds now to the list.
    void refresh();
    void init_ui();

    QListView* list() const { return m_list; }
    QPushButton* start_button() const { return m_start; }
    QPushButton* back_button() const { return m_back; }

signals:
    void onSourceSelected(::velorin::conference::live_source source);
    void onBackSelected();

public slots:
    void onWindowSelected(const QModelIndex& index);
    void onWindowDoubleClicked(const QModelIndex& index);
    void onStart(bool checked);
    void onBack(bool checked);

private:
    void select_current();

    std::vector<::velorin::conference::live_source> m_windows;
    ::velorin::conference::live_source_interface* m_source;
    QStringListModel* m_model;
    QListView* m_list = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_back = nullptr;
};

}  // namespace mardusk::velorin::widget
