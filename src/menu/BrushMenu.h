#pragma once

#include "service/whiteboardsvc.h"

#include <QButtonGroup>
#include <QString>
#include <QWidget>

class QPushButton;

namespace mardusk::velorin::widget {

class DropdownToggleButton;
class PenPanel;

// Pen kinds as the board facade takes them.
enum pen_kind : int { pen_kind_ink = 0, pen_kind_highlighter = 1 };

// The pen pop-up: ink or highlighter, each with its own panel of colours and sizes. Every
// choice goes to the board at once; a kind switch re-sends the choice of the panel switched to.
// It follows the board's ink colour and size, so a pen set elsewhere shows as selected.
class BrushMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 150;

    explicit BrushMenu(QWidget* parent = nullptr,
                       service::whiteboardsvc* board = service::whiteboardsvc::instance());

    int penKind() const { return m_penKind; }
    DropdownToggleButton* inkButton() const { return m_inkButton; }
    DropdownToggleButton* highlighterButton() const { return m_highlighterButton; }
    PenPanel* inkPanel() const { return m_inkPanel; }
    PenPanel* highlighterPanel() const { return m_highlighterPanel; }

signals:
    // The kind was switched and sent: the window restyles its pen buttons (restyle_pen_button).
    void penKindChanged(int kind);

public slots:
    void OnInkButtonToggled(bool checked);
    void OnHighlighterButtonToggled(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void switchKind(int kind, PenPanel* shown, PenPanel* hidden);
    // A panel's choice goes to the board only while its kind is the one selected.
    void choiceChanged(int kind);
    void followBoard(const QString& color, int size);

    service::whiteboardsvc* m_board;
    QButtonGroup m_kindGroup;
    DropdownToggleButton* m_inkButton;
    DropdownToggleButton* m_highlighterButton;
    PenPanel* m_inkPanel;
    PenPanel* m_highlighterPanel;
    QString m_penColor = "#000000";
    int m_penSize = 3;
    int m_penKind = pen_kind_ink;
    // While the ink panel follows the board, its colour and size changes are sent as one style.
    bool m_following = false;
    bool m_followChanged = false;
};

// Gives a tool-bar pen button the look of the brush menu's kind: the "highlighter" property
// its style sheet selects on, and checked.
void restyle_pen_button(QPushButton* button, int kind);

}  // namespace mardusk::velorin::widget
