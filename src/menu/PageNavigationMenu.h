#pragma once

#include "service/whiteboardsvc.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace mardusk::velorin::widget {

// A pager of board or document pages: previous, "current/total", next. Kind 2 lays out the
// document pager of the single view; any other kind the board pager with a new-page button.
class PageNavigationMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDocumentLayout = 2;

    PageNavigationMenu(QWidget* parent, int kind,
                       service::whiteboardsvc* board = service::whiteboardsvc::instance());

    void setPageLabel(int current, int total);

    QPushButton* previousButton() const { return m_previousButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* newPageButton() const { return m_newPageButton; }
    QLabel* pageLabel() const { return m_pageLabel; }

public slots:
    void goto_prev_page(bool checked);
    void goto_next_page(bool checked);
    void new_page(bool checked);
    void update_page_number(int iCur, int iTotal);
    void update_doc_page_number(int iCur, int iTotal);
    void goto_prev_page_doc(bool checked);
    void goto_next_page_doc(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildDocumentLayout();
    void buildBoardLayout();
    // Board-layout turns, refused to non-presenters under permission control.
    void turn(int step);

    service::whiteboardsvc* m_board;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_newPageButton = nullptr;
    QLabel* m_pageLabel = nullptr;
    int m_kind;
};

}  // namespace mardusk::velorin::widget
