#pragma once

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace mardusk::velorin::widget {

// One row of the stand-alone list: an icon, a text and a check box in a 400 x 60 strip.
class ItemWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 60;

    ItemWidget(QWidget* container, QWidget* parent = nullptr);

    QWidget* strip() const { return m_strip; }
    QLabel* textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_strip;
    QHBoxLayout* m_row;
    QLabel* m_icon;
    QLabel* m_text;
    QCheckBox* m_check;
};

// A stand-alone list with confirm and cancel that no window opens; it holds one row.
class ListItemWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;

    explicit ListItemWidget(QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    QListWidget* m_list;
    QVBoxLayout* m_column;
    QHBoxLayout* m_buttons;
};

}  // namespace mardusk::velorin::widget
