#pragma once

#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>

namespace mardusk::velorin::widget {

// A checkable icon button that opens and closes a drop-down widget it does not own. Without a
// drop-down it is just a checkable icon button.
class DropdownToggleButton : public QPushButton {
    Q_OBJECT
public:
    DropdownToggleButton(QWidget* dropdown, const QString& checkedIcon, const QString& icon,
                         int size, QWidget* parent = nullptr);
    DropdownToggleButton(QWidget* dropdown, QWidget* parent = nullptr);

    void showDropdown(bool show);
    void setDropdownParent(QWidget* parent);
    void setDropdownSize(QSize size) { m_dropdownSize = size; }
    void setDropdownPos(const QPoint& pos) { m_position = pos; }
    void setDirection(const QString& direction) { m_direction = direction; }

    QWidget* dropdown() const { return m_dropdown; }
    QWidget* dropdownParent() const { return m_dropdownParent; }
    QSize dropdownSize() const { return m_dropdownSize; }
    bool isOpen() const { return m_open; }

    // Where a drop-down of that size sits centred in the screen's available area.
    static QPoint centredIn(const QRect& available, const QSize& size);

public slots:
    void onCheckStateChanged(bool checked);
    void onClicked(bool checked);

private:
    void placeDropdown();

    QString m_direction;
    QWidget* m_dropdown;
    bool m_open = false;
    QSize m_dropdownSize;
    QWidget* m_dropdownParent = nullptr;
    QPoint m_position;
};

}  // namespace mardusk::velorin::widget
