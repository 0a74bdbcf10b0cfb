#pragma once

#include "service/whiteboardsvc.h"
#include "widget/MeetNaviPages.h"

#include <QJsonArray>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace mardusk::velorin::widget {

// The page navigator: a dark overlay showing every board page as a numbered cell, which goes
// to a page, inserts one at the front or after a page, or deletes one. It is a snapshot of the
// board at opening, and every action closes it (close_delete_naviwind).
class MeetNavigationwidget : public QWidget {
    Q_OBJECT
public:
    MeetNavigationwidget(int pageCount, QWidget* parent = nullptr,
                         service::whiteboardsvc* board = service::whiteboardsvc::instance());

    // What a cell's buttons and its press ask for.
    void processPageButton(ButtonType kind, int cellNumber);
    void processPageLabel(int cellNumber);

    int gridCount() const { return m_gridCount; }
    int gridIndex() const { return m_gridIndex; }
    MeetNaviStackWidget* stack() const { return m_stack; }
    QPushButton* button(ButtonType kind) const;
    QLabel* gridLabel() const { return m_gridLabel; }

signals:
    void sig_left_navi_index(int index);
    void sig_right_navi_index(int index);
    void close_delete_naviwind();

public slots:
    void processMessagebtn(ButtonType kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addButton(ButtonType kind);
    void addLabel();
    void updateGridLabel();
    // The "pageId" of page n in the list read at opening; empty when the list has no such page.
    QString pageId(int pageNumber) const;
    void closeNavigator();

    service::whiteboardsvc* m_board;
    int m_pageCount;
    int m_gridCount;
    int m_gridIndex = 0;
    std::map<ButtonType, QPushButton*> m_buttons;
    QLabel* m_gridLabel = nullptr;
    QGridLayout* m_grid;
    QHBoxLayout* m_buttonRow;
    MeetNaviStackWidget* m_stack;
    QJsonArray m_pages;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::widget
