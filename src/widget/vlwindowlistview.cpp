/*
 * Shows the source's windows by name and reports the chosen one. refresh fills m_windows and
 * rebuilds the names from it in the same order, so a row number in the view is also the index of
 * its window. The start button and a double click both end in select_current, which emits the
 * window's record, while the back button only emits a signal. init_ui must run before a selection,
 * as it makes the view and the buttons.
 */
#include "widget/vlwindowlistview.h"

#include "conference/live_source_interface.h"

#include <QBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

namespace mardusk::velorin::widget {

namespace {

constexpr int kButtonRowMargin = 30;

}  // namespace

VLWindowListView::VLWindowListView(::velorin::conference::live_source_interface* source,
                                   QWidget* parent)
    : QWidget(parent), m_source(source), m_model(new QStringListModel(this)) {}

void VLWindowListView::refresh() {
    m_source->list_windows(m_windows);
    QStringList names;
    for (const auto& window : m_windows) names << QString::fromStdString(window.name);
    // This replaces the whole list of names, so rows match m_windows again after a repeated
    // refresh.
    m_model->setStringList(names);
}

void VLWindowListView::init_ui() {
    m_list = new QListView(this);
    m_list->setModel(m_model);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(kButtonRowMargin, kButtonRowMargin, kButtonRowMargin,
                                kButtonRowMargin);
    m_start = new QPushButton(QStringLiteral("开始"), this);
    m_back = new QPushButton(QStringLiteral("后退"), this);
    // Nothing is chosen at first; a click on a row enables it.
    m_start->setEnabled(false);
    buttons->addWidget(m_start, 1, Qt::AlignRight);
    buttons->addWidget(m_back, 1, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_list, &QListView::clicked, this, &VLWindowListView::onWindowSelected);
    connect(m_start, &QPushButton::clicked, this, &VLWindowListView::onStart);
    connect(m_back, &QPushButton::clicked, this, &VLWindowListView::onBack);
    connect(m_list, &QListView::doubleClicked, this, &VLWindowListView::onWindowDoubleClicked);
}

void VLWindowListView::onWindowSelected(const QModelIndex&) {
    m_start->setEnabled(true);
}

void VLWindowListView::onWindowDoubleClicked(const QModelIndex&) {
    select_current();
}

void VLWindowListView::onStart(bool) {
    select_current();
}

void VLWindowListView::onBack(bool) {
    emit onBackSelected();
}

void VLWindowListView::select_current() {
    const int row = m_list->currentIndex().row();
    // With no current item the row is -1, and nothing is emitted.
    if (row < 0 || row >= static_cast<int>(m_windows.size())) return;
    emit onSourceSelected(m_windows[static_cast<size_t>(row)]);
}

}  // namespace mardusk::velorin::widget
