/*
 * Styles a checkable swatch from its display colour; the reported colour is only stored and does
 * not affect the look.
 */
#include "menu/InkColorButton.h"

namespace mardusk::velorin::widget {

InkColorButton::InkColorButton(const QString& displayColor, const QString& colorValue)
    : m_displayColor(displayColor), m_colorValue(colorValue) {
    // A 10px radius on a 20px square gives a circle, and the silver border marks the checked
    // swatch.
    setStyleSheet(QString("mardusk--velorin--widget--InkColorButton{border-color:none;"
                          "border-width:0px;border-radius:10px;background-color:%1;"
                          "min-width:20px;min-height:20px;max-width:20px;max-height:20px;}"
                          "mardusk--velorin--widget--InkColorButton:checked{"
                          "border:5px solid silver;}")
                      .arg(m_displayColor));
    setFlat(true);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace mardusk::velorin::widget
