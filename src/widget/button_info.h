#pragma once

#include "widget/button_type.h"

#include <QString>

#include <memory>

namespace mardusk::velorin::widget {

// One button kind's look and flags; the bar applies them to the button it builds.
class ButtonInfo {
public:
    ButtonType type() const { return m_type; }
    const QString& style() const { return m_style; }
    const QString& tooltip() const { return m_tooltip; }
    // What a text button shows; empty for the others, which show a picture.
    const QString& text() const { return m_text; }
    bool enabled() const { return m_enabled; }
    bool flat() const { return m_flat; }
    bool checkable() const { return m_checkable; }

private:
    friend std::shared_ptr<ButtonInfo> create_button_info(ButtonType type);

    ButtonType m_type = ButtonType::unused_11;
    QString m_style;
    QString m_tooltip;
    QString m_text;
    bool m_enabled = false;
    bool m_flat = false;
    bool m_checkable = false;
};

// Kinds without a look of their own (11, 22, 23, 26, 28) get an empty record with every flag
// false.
std::shared_ptr<ButtonInfo> create_button_info(ButtonType type);

}  // namespace mardusk::velorin::widget
