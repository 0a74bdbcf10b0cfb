#pragma once

#include <QPushButton>
#include <QString>

namespace mardusk::velorin::widget {

// One round colour swatch of a pen panel: it shows one colour and reports another (the
// highlighter shows its colours opaque but draws them half transparent).
class InkColorButton : public QPushButton {
    Q_OBJECT
public:
    InkColorButton(const QString& displayColor, const QString& colorValue);

    QString colorValue() const { return m_colorValue; }

private:
    QString m_displayColor;
    QString m_colorValue;
};

}  // namespace mardusk::velorin::widget
