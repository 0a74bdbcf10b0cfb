/*
 * Lets the user choose between ink and highlighter and pick a colour and size for each, and sends
 * the choice to the board. Checking a kind button leads to switchKind, which swaps the panels and
 * sends that panel's current choice; a change inside a panel leads to choiceChanged. In the other
 * direction, the board's penstyle_changed reaches followBoard, which moves the ink panel. The
 * m_following flag keeps the two directions from feeding each other.
 */
#include "menu/BrushMenu.h"

#include "menu/DropdownToggleButton.h"
#include "menu/PenPanel.h"
#include "widget/panel_style.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

constexpr int kKindButtonSize = 36;

// Twelve entries as the board's colour table keeps them; the panels show the first nine.
const QStringList kInkColors = {"#FF000000", "#FFFF0000", "#FFFFA726", "#FFFFFF00",
                                "#FF388E3C", "#FF2962FF", "#FFD500F9", "#FFFFFFFF",
                                "#FF8D6E63", "",          "",          ""};
// Paired by position with kHighlighterValues: the second entry, #FFFFA726, stands for #80FFA726
// there. A change to one list needs the same change at the same place in the other.
const QStringList kHighlighterDisplay = {"#FFFF0000", "#FFFFA726", "#FFFFFF00", "#FF388E3C",
                                         "#FF2962FF", "#FFD500F9", "#FF000000", "#FFFFFFFF",
                                         "#FF8D6E63", "",          "",          ""};
// The same colours, half transparent as the highlighter draws them.
const QStringList kHighlighterValues = {"#80FF0000", "#80FFA726", "#80FFFF00", "#80388E3C",
                                        "#802962FF", "#80D500F9", "#80000000", "#80FFFFFF",
                                        "#808D6E63", "",          "",          ""};
const QStringList kInkSizes = {"1", "2", "3", "5", "8"};
const QStringList kHighlighterSizes = {"16", "22", "28", "34"};

}  // namespace

BrushMenu::BrushMenu(QWidget* parent, service::whiteboardsvc* board)
    : QWidget(parent), m_board(board) {
    setObjectName("BrushMenu");
    setStyleSheet(
        "QWidget#BrushMenu{background-color:rgb(255,255,255);border-color:rgb(204,204,204);"
        "border-style:solid;border-width:1px;}");
    setFixedSize(kWidth, kHeight);

    // Both panels are made without a parent; setLayout below makes them children of this menu,
    // which then deletes them.
    m_inkPanel = new PenPanel(kInkColors, kInkColors, kInkSizes, 0, 2);
    connect(m_inkPanel, &PenPanel::colorChanged, this, [this] { choiceChanged(pen_kind_ink); });
    connect(m_inkPanel, &PenPanel::sizeChanged, this, [this] { choiceChanged(pen_kind_ink); });
    m_inkButton = new DropdownToggleButton(nullptr, "tool_pen_blue.png", "tool_pen_black.png",
                                           kKindButtonSize, this);
    // Connected before the button is first checked below, otherwise the starting choice would
    // never reach switchKind.
    connect(m_inkButton, &QPushButton::toggled, this, &BrushMenu::OnInkButtonToggled);

    m_highlighterPanel =
        new PenPanel(kHighlighterDisplay, kHighlighterValues, kHighlighterSizes, 0, 1);
    connect(m_highlighterPanel, &PenPanel::colorChanged, this,
            [this] { choiceChanged(pen_kind_highlighter); });
    connect(m_highlighterPanel, &PenPanel::sizeChanged, this,
            [this] { choiceChanged(pen_kind_highlighter); });
    m_highlighterButton = new DropdownToggleButton(nullptr, "tool_highlighter_selected.png",
                                                   "tool_highlighter.png", kKindButtonSize, this);
    connect(m_highlighterButton, &QPushButton::toggled, this,
            &BrushMenu::OnHighlighterButtonToggled);
    m_highlighterPanel->hide();

    // The group is exclusive by default: checking one kind unchecks the other.
    m_kindGroup.addButton(m_inkButton, pen_kind_ink);
    m_kindGroup.addButton(m_highlighterButton, pen_kind_highlighter);

    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(0);
    kinds->addWidget(m_inkButton);
    kinds->addWidget(m_highlighterButton);
    auto* box = new QVBoxLayout;
    box->addLayout(kinds);
    box->addWidget(m_highlighterPanel);
    box->addWidget(m_inkPanel);
    setLayout(box);

    // The board hears the ink panel's starting choice before the constructor returns.
    m_inkButton->setChecked(true);

    // Queued, so followBoard runs later from the event loop and not in the middle of the
    // set_pen_style call that may have caused the signal.
    connect(m_board, &service::whiteboardsvc::penstyle_changed, this, &BrushMenu::followBoard,
            Qt::QueuedConnection);
}

// A switch toggles both buttons; ignoring the unchecked one makes switchKind run once.
void BrushMenu::OnInkButtonToggled(bool checked) {
    if (checked) switchKind(pen_kind_ink, m_inkPanel, m_highlighterPanel);
}

void BrushMenu::OnHighlighterButtonToggled(bool checked) {
    if (checked) switchKind(pen_kind_highlighter, m_highlighterPanel, m_inkPanel);
}

// Each panel keeps its own colour and size, so returning to a kind restores its last choice. Both
// kinds use the ink edit mode, and only the pen style tells them apart. The first call comes from
// within the constructor, so its penKindChanged reaches no outside listener.
void BrushMenu::switchKind(int kind, PenPanel* shown, PenPanel* hidden) {
    m_penSize = shown->currentSize();
    m_penColor = shown->currentColor();
    hidden->hide();
    shown->show();
    m_board->set_edit_mode(service::whiteboardsvc::kInkEditMode);
    m_board->set_pen_style(kind, m_penColor, m_penSize);
    m_penKind = kind;
    emit penKindChanged(kind);
}

// While followBoard moves the panel, a change is only noted, because at that point colour and size
// may not both be new yet.
void BrushMenu::choiceChanged(int kind) {
    if (m_following) {
        m_followChanged = true;
        return;
    }
    const bool selected =
        kind == pen_kind_ink ? m_inkButton->isChecked() : m_highlighterButton->isChecked();
    // A change in the panel of the unchecked kind is not sent; switchKind reads it when that kind
    // is chosen.
    if (!selected) return;
    const PenPanel* panel = kind == pen_kind_ink ? m_inkPanel : m_highlighterPanel;
    m_penColor = panel->currentColor();
    m_penSize = panel->currentSize();
    m_board->set_pen_style(kind, m_penColor, m_penSize);
}

// Colour and size go out together: sending the new colour with the old size first would come
// back from the board as the old size and undo the new one, over and over.
void BrushMenu::followBoard(const QString& color, int size) {
    // The panel's signals arrive directly, inside the two select calls, so the flag needs to cover
    // just these. If the panel stands at black and 3 and the board reports red and 5, the signals
    // only set m_followChanged, and a single call afterwards sends red with 5.
    m_following = true;
    m_followChanged = false;
    m_inkPanel->selectColor(color);
    m_inkPanel->selectSize(size);
    m_following = false;
    // If the panel reported no change, nothing is sent back and the exchange with the board ends
    // here.
    if (m_followChanged) choiceChanged(pen_kind_ink);
}

// A QWidget subclass does not paint its style sheet background by itself; without this the white
// fill and border set in the constructor would not show.
void BrushMenu::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

// Style rules that depend on a dynamic property are not evaluated again when it changes, so the
// property is set first and the button repolished after it.
void restyle_pen_button(QPushButton* button, int kind) {
    if (!button) return;
    button->setProperty("highlighter", kind == pen_kind_highlighter);
    button->setChecked(true);
    repolish(button);
    button->update();
}

}  // namespace mardusk::velorin::widget
