#pragma once

#include "widget/button_info.h"

#include <QPushButton>

#include <memory>

namespace mardusk::velorin::widget {

// A tool button that reports each click with its kind and an open flag that flips on every
// click, starting from open.
class CommandWidget : public QPushButton {
    Q_OBJECT
public:
    explicit CommandWidget(QWidget* parent);

    // Stores the kind; the look is the bar's to apply.
    void set_info(std::shared_ptr<ButtonInfo> info);
    const std::shared_ptr<ButtonInfo>& info() const { return m_info; }
    bool is_open() const { return m_is_open; }
    // For a switch whose starting look comes from elsewhere: open is the unchecked look.
    void set_open(bool open) { m_is_open = open; }

signals:
    void onClick(ButtonType _type, bool _isOpen);

public slots:
    void onClicked();

private:
    bool m_is_open = true;
    std::shared_ptr<ButtonInfo> m_info;
};

}  // namespace mardusk::velorin::widget
