/*
 * Gives a stroke-size button its normal and checked icons by looking its size text up in a fixed
 * table.
 */
#include "menu/InkSizeButton.h"

#include <QMap>

namespace mardusk::velorin::widget {

InkSizeButton::InkSizeButton(const QString& sizeText) : m_sizeText(sizeText) {
    const QString icon = iconName(sizeText);
    setStyleSheet(QString("QPushButton{border-image:url(:/assets/%1);padding:5px;}"
                          "QPushButton:checked{border-image:url(:/assets/%1_selected);}")
                      .arg(icon));
    setFlat(true);
    setCheckable(true);
}

QString InkSizeButton::iconName(const QString& sizeText) {
    // Keys match as exact text: "8" gives size_5 and "34" gives size_4, while an unlisted text
    // such as "4" falls back to size_1.
    static const QMap<QString, QString> icons = {
        {"1", "size_1"},  {"2", "size_2"},  {"3", "size_3"},  {"5", "size_4"},  {"8", "size_5"},
        {"16", "size_1"}, {"22", "size_2"}, {"28", "size_3"}, {"34", "size_4"},
    };
    return icons.value(sizeText, "size_1");
}

}  // namespace mardusk::velorin::widget
