#include "widget/commandwidget.h"

#include <QDebug>

namespace mardusk::velorin::widget {

namespace {

// The switches whose checked look must follow the click count, whatever a programmatic
// setChecked made of it in between.
bool checked_follows_clicks(ButtonType type) {
    switch (type) {
        case ButtonType::mic:
        case ButtonType::video:
        case ButtonType::mute_audio:
        case ButtonType::permission:
        case ButtonType::cloud_disk:
        case ButtonType::meeting_minutes:
            return true;
        default:
            return false;
    }
}

}  // namespace

CommandWidget::CommandWidget(QWidget* parent) : QPushButton(parent) {
    setWindowFlag(Qt::FramelessWindowHint);
    connect(this, &QPushButton::clicked, this, &CommandWidget::onClicked);
}

void CommandWidget::set_info(std::shared_ptr<ButtonInfo> info) {
    m_info = std::move(info);
}

void CommandWidget::onClicked() {
    m_is_open = !m_is_open;
    const ButtonType type = m_info ? m_info->type() : ButtonType::unused_11;
    if (checked_follows_clicks(type)) setChecked(!m_is_open);
    qDebug() << m_is_open;
    emit onClick(type, m_is_open);
}

}  // namespace mardusk::velorin::widget
