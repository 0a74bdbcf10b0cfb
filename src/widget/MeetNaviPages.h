#pragma once

#include "widget/button_type.h"

#include <QStackedWidget>
#include <QWidget>

#include <functional>
#include <map>

class QGridLayout;
class QLabel;
class QPushButton;

namespace mardusk::velorin::widget {

class MeetNavigationwidget;

// The navigator's cells: twelve to a grid page, 3 rows of 4.
constexpr int kNaviCellsPerGrid = 12;
constexpr int kNaviColumns = 4;

// A navigator button of that kind (navi_add_page to navi_close), with the kind's look and tooltip.
QPushButton* make_navi_button(ButtonType kind);

// One cell: cell 0 stands for a new page before page 1, cell n for page n. Pressing it chooses
// the page; hovering a page's cell shows its add and delete buttons.
class MeetNaviSingleWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 100;

    MeetNaviSingleWidget(int cellIndex, int gridIndex, MeetNavigationwidget* navigator,
                         QWidget* parent = nullptr);

    int cellNumber() const { return m_cellNumber; }
    bool isFrontCell() const { return m_cellNumber == 0; }
    QPushButton* button(ButtonType kind) const;
    QLabel* label() const { return m_label; }

    void setButtonHandler(std::function<void(ButtonType, int)> handler);
    void setLabelHandler(std::function<void(int)> handler);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addButton(ButtonType kind, int row, int column);
    void addLabel();
    void choose();

    int m_cellIndex;
    int m_gridIndex;
    int m_cellNumber;
    std::map<ButtonType, QPushButton*> m_buttons;
    QLabel* m_label = nullptr;
    QGridLayout* m_grid;
    std::function<void(ButtonType, int)> m_buttonHandler;
    std::function<void(int)> m_labelHandler;
};

// One grid page of cells.
class MeetNaviPageWidget : public QWidget {
    Q_OBJECT
public:
    MeetNaviPageWidget(int cellCount, int gridIndex, MeetNavigationwidget* navigator,
                       QWidget* parent = nullptr);

    const std::map<int, MeetNaviSingleWidget*>& cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<int, MeetNaviSingleWidget*> m_cells;
};

// The grid pages for page count + 1 cells, stack index = grid page index.
class MeetNaviStackWidget : public QStackedWidget {
    Q_OBJECT
public:
    MeetNaviStackWidget(int pageCount, MeetNavigationwidget* navigator, QWidget* parent = nullptr);

    MeetNaviPageWidget* gridPage(int index) const;

public slots:
    void showGrid(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace mardusk::velorin::widget
