/*
 * Builds a small list dialog body in its constructors: a list widget with one custom row, and a
 * cancel and a confirm button below stretches. The buttons are connected to nothing here, so the
 * code only lays out and paints.
 */
#include "menu/ListItemWidget.h"

#include "widget/styled_widget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

// The strip belongs to the container, not to this widget, and the row layout installed on it makes
// the icon, text and check box the strip's children. The equal stretch factors share the width
// evenly.
ItemWidget::ItemWidget(QWidget* container, QWidget* parent)
    : QWidget(parent),
      m_strip(new QWidget(container)),
      m_row(new QHBoxLayout(m_strip)),
      m_icon(new QLabel),
      m_text(new QLabel("aaa")),
      m_check(new QCheckBox) {
    m_strip->setFixedSize(kWidth, kHeight);
    m_icon->setPixmap(QPixmap(":/images/config.png"));
    m_row->addWidget(m_icon, 32);
    m_row->addWidget(m_text, 32);
    m_row->addWidget(m_check, 32);
}

// A QWidget subclass shows a style-sheet background only if its own paintEvent draws it.
void ItemWidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

ListItemWidget::ListItemWidget(QWidget* parent)
    : QWidget(parent),
      m_confirm(new QPushButton("确认")),
      m_cancel(new QPushButton("取消")),
      m_list(new QListWidget),
      m_column(new QVBoxLayout),
      m_buttons(new QHBoxLayout) {
    m_list->setResizeMode(QListView::Adjust);
    m_list->setIconSize(QSize(30, 30));
    m_list->setViewMode(QListView::ListMode);
    m_list->setMovement(QListView::Static);
    m_list->setWordWrap(true);
    m_list->setAutoScroll(true);
    for (QPushButton* button : {m_confirm, m_cancel}) button->setGeometry(20, 40, 80, 40);
    m_buttons->addStretch();
    m_buttons->addWidget(m_cancel);
    m_buttons->addStretch();
    m_buttons->addWidget(m_confirm);
    m_buttons->addStretch();
    m_column->addWidget(m_list);
    auto* grid = new QGridLayout(this);
    grid->addLayout(m_column, 0, 0, 2, 1);
    grid->addLayout(m_buttons, 1, 0);

    // Constructing the item with the list appends it, which has to happen before setItemWidget;
    // the list then owns the row widget.
    auto* item = new QListWidgetItem(m_list);
    item->setSizeHint(QSize(ItemWidget::kWidth, kRowHeight));
    m_list->setItemWidget(item, new ItemWidget(m_list));
}

void ListItemWidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
