/*
 * Lays out the title bar and passes button clicks on as signals, leaving navigation and closing to
 * its owner. The path is shortened before it is stored in the label, so reading it back gives the
 * shown text rather than the text that was set.
 */
#include "file/file_command_bar.h"

#include "widget/panel_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

file_command_bar::file_command_bar(QWidget* parent)
    : QWidget(parent),
      m_home(new QPushButton(this)),
      m_path(new QLabel("/", this)),
      m_close(new QPushButton("关闭", this)) {
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel("云盘", this);
    title->setStyleSheet("border: none");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // Created without a parent; addLayout below hands it to the column, which then owns it.
    auto* row = new QHBoxLayout;
    m_home->setFixedSize(kButtonSize, kButtonSize);
    m_home->setStyleSheet(
        "QPushButton { border-image: url(:/assets/clouddisk_gohome.png); }"
        " QPushButton:hover { border-image: url(:/assets/clouddisk_gohome_hover.png); }");
    connect(m_home, &QPushButton::clicked, this, &file_command_bar::go_home);
    m_path->setStyleSheet("border: none");
    m_close->setStyleSheet(kPanelCloseButtonStyle);
    connect(m_close, &QPushButton::clicked, this, &file_command_bar::close);
    row->addWidget(m_home, 0, Qt::AlignLeft);
    // The stretch of 1 gives the path the spare width and keeps the buttons at the edges.
    row->addWidget(m_path, 1, Qt::AlignCenter);
    row->addWidget(m_close, 0, Qt::AlignRight);
    column->addLayout(row);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, Qt::black);
    setPalette(shade);
    // A child widget does not fill its background by default, so the black set above would not
    // show without this.
    setAutoFillBackground(true);
}

void file_command_bar::set_path(const QString& text) {
    // A text of 20 characters becomes the first 8, three dots and the last 6, 17 in all; one of 16
    // is shown whole.
    m_path->setText(
        text.size() <= kLongPath ? text : text.left(kPathHead) + "..." + text.right(kPathTail));
}

QString file_command_bar::path() const {
    return m_path->text();
}

}  // namespace mardusk::velorin::widget
