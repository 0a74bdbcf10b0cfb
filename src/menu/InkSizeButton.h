#pragma once

#include <QPushButton>
#include <QString>

namespace mardusk::velorin::widget {

// One stroke-size button of a pen panel; its icon grows with the size.
class InkSizeButton : public QPushButton {
    Q_OBJECT
public:
    explicit InkSizeButton(const QString& sizeText);

    QString sizeText() const { return m_sizeText; }

    // The icon's resource name for a size text: the ink sizes and the highlighter sizes each
    // map in order onto "size_1" to "size_5".
    static QString iconName(const QString& sizeText);

private:
    QString m_sizeText;
};

}  // namespace mardusk::velorin::widget
