#pragma once

#include "service/whiteboardsvc.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace mardusk::velorin::widget {

// A pager of board or document pages: previous, "current/total", next. Kind 2 lays out the
// document pager of the single view; any other kind the board pager with a new-page button,
// which in flip mode turns a document's pages instead. The label shows the pages the menu turns:
// a board page change never overwrites a document's numbers.
class PageNavigationMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDocumentLayout = 2;

    PageNavigationMenu(QWidget* parent, int kind,
                       service::whiteboardsvc* board = service::whiteboardsvc::instance());

    void setPageLabel(int current, int total);
    // On: the board layout's buttons turn the document whose pages the label shows. Off: they
    // turn the board's pages again, the label showing the board's current page.
    void setFlipMode(bool on);
    // A document's title, page, page count and whether it may be turned ("title",
    // "current_page_no", "page_count_no", "flip_allowed"); the menu enters flip mode.
    void loadPageInfo(const QJsonObject& info);
    bool flipMode() const { return m_flipMode; }
    const QString& title() const { return m_title; }
    bool flipAllowed() const { return m_flipAllowed; }

    QPushButton* previousButton() const { return m_previousButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* newPageButton() const { return m_newPageButton; }
    QLabel* pageLabel() const { return m_pageLabel; }

signals:
    void on_exit_meeting();

public slots:
    void exit_meeting();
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
    bool showsDocumentPages() const;
    void showPages();

    service::whiteboardsvc* m_board;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_newPageButton = nullptr;
    QLabel* m_pageLabel = nullptr;
    int m_boardPage = 0;
    int m_boardPageCount = 0;
    int m_documentPage = 0;
    int m_documentPageCount = 0;
    QString m_title;
    bool m_flipAllowed = false;
    bool m_flipMode = false;
    int m_kind;
};

}  // namespace mardusk::velorin::widget
