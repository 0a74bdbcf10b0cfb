/*
 * Keeps a button's check and its drop-down in step. A click reaches onClicked, which opens or
 * closes through showDropdown, and opening first applies the geometry chosen in placeDropdown.
 * Losing the check by other means, such as a button group or setChecked(false), closes the
 * drop-down through onCheckStateChanged, whereas gaining it from code opens nothing. Direction,
 * position and size have to be set before the click that is to use them.
 */
#include "menu/DropdownToggleButton.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace mardusk::velorin::widget {

namespace {

// %1 is the normal icon, %2 the icon for checked and hover, and %3 the side length, which fills
// all four size limits.
const char* const kStyleTemplate =
    "mardusk--velorin--widget--DropdownToggleButton{border-image:url(:/assets/%1);"
    "min-width:%3px;min-height:%3px;max-width:%3px;max-height:%3px;}"
    "mardusk--velorin--widget--DropdownToggleButton:checked{border-image:url(:/assets/%2);}"
    "mardusk--velorin--widget--DropdownToggleButton:hover{border-image:url(:/assets/%2);}";

}  // namespace

DropdownToggleButton::DropdownToggleButton(QWidget* dropdown, const QString& checkedIcon,
                                           const QString& icon, int size, QWidget* parent)
    : QPushButton(parent), m_dropdown(dropdown) {
    // placeDropdown applies this remembered size, so a drop-down resized later still opens at the
    // old size until setDropdownSize is called.
    if (m_dropdown) {
        m_dropdown->hide();
        m_dropdownSize = m_dropdown->size();
    }
    setStyleSheet(QString(kStyleTemplate).arg(icon, checkedIcon).arg(size));
    setFixedSize(size, size);
    setCheckable(true);
    connect(this, &QPushButton::toggled, this, &DropdownToggleButton::onCheckStateChanged);
    connect(this, &QPushButton::clicked, this, &DropdownToggleButton::onClicked);
}

DropdownToggleButton::DropdownToggleButton(QWidget* dropdown, QWidget* parent)
    : DropdownToggleButton(dropdown, QString(), QString(), 0, parent) {}

// Follows the check the click just gave: flipping a flag of its own instead would reopen the
// drop-down on the very click that unchecked the button and closed it.
void DropdownToggleButton::onClicked(bool checked) {
    m_open = checked;
    showDropdown(m_open);
    setChecked(m_open);
}

void DropdownToggleButton::onCheckStateChanged(bool checked) {
    if (checked) return;
    showDropdown(false);
    m_open = false;
}

void DropdownToggleButton::showDropdown(bool show) {
    if (!m_dropdown) {
        qDebug() << __FILE__ << __LINE__ << "DROPDOWN IS NULL.";
        return;
    }
    if (!show) {
        m_dropdown->hide();
        m_open = false;
        return;
    }
    placeDropdown();
    m_dropdown->show();
    m_dropdown->raise();
}

// "up" takes x from the button and its parent and only y from m_position; "right" takes m_position
// whole. Any other text, including the empty default, leaves the geometry untouched.
void DropdownToggleButton::placeDropdown() {
    if (m_direction == "up") {
        const int parentX = parentWidget() ? parentWidget()->x() : 0;
        m_dropdown->setGeometry(QRect(QPoint(parentX + x(), m_position.y()), m_dropdownSize));
    } else if (m_direction == "right") {
        m_dropdown->setGeometry(QRect(m_position, m_dropdownSize));
    } else if (m_direction == "SCenter") {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        m_dropdown->setGeometry(QRect(centredIn(available, m_dropdownSize), m_dropdownSize));
    }
}

// For a 1920 x 1040 area and a 400 x 240 drop-down this gives (960 - 200, 520 - 120) = (760, 400).
QPoint DropdownToggleButton::centredIn(const QRect& available, const QSize& size) {
    return {available.width() / 2 - size.width() / 2, available.height() / 2 - size.height() / 2};
}

void DropdownToggleButton::setDropdownParent(QWidget* parent) {
    if (!m_dropdown) {
        qDebug() << __FILE__ << __LINE__ << "DROPDOWN IS NULL.";
        return;
    }
    m_dropdownParent = parent;
    // QWidget::setParent also hides the widget, so an open drop-down has to be shown again
    // afterwards.
    m_dropdown->setParent(parent);
}

}  // namespace mardusk::velorin::widget
