/*
 * Drives a brush menu bound to a whiteboard service and compares the calls its recording engine
 * receives as exact text. Data flows both ways: a click on a kind, swatch or size leads to engine
 * calls, while the board's style report comes back through the event loop and moves the checked
 * buttons. The fixture empties the call list between steps, so each comparison covers one step
 * alone. The later tests, on the toggle button that opens a dropdown and on the resource pictures,
 * need no menu.
 */
#include "app/board_tools_fixture.h"
#include "app/panel_fixture.h"

#include "menu/BrushMenu.h"
#include "menu/DropdownToggleButton.h"
#include "menu/InkColorButton.h"
#include "menu/InkSizeButton.h"
#include "menu/PenPanel.h"
#include "support/qt_message_recorder.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QImage>
#include <QSignalSpy>

#include <algorithm>

namespace widget = mardusk::velorin::widget;

namespace {

class BrushMenuTest : public VLTest::BoardToolTest {
protected:
    // The calls the menu's construction made are checked once, in their own test.
    void SetUp() override {
        // The base set-up runs first, since the menu is built on the fixture's board.
        VLTest::BoardToolTest::SetUp();
        m_menu = std::make_unique<widget::BrushMenu>(nullptr, &m_board);
        settle();
    }

    // Runs the queued reports of the board, after which nothing more may be sent.
    void settle() {
        // Events run before the list is cleared; the other way round, a queued report could still
        // add a call to the next step's list.
        QCoreApplication::processEvents();
        m_engine.calls.clear();
    }

    // Keeps the panel's button order, so comparing the lists checks the order too. The cast is
    // used unchecked: each entry must be an InkColorButton.
    static QStringList colorValues(const widget::PenPanel* panel) {
        QStringList values;
        for (auto* button : panel->colorButtons())
            values << qobject_cast<widget::InkColorButton*>(button)->colorValue();
        return values;
    }
    // Takes the first checked swatch; with none checked the result is a null string, so a
    // comparison with a colour fails without a crash.
    static QString checkedColor(const widget::PenPanel* panel) {
        for (auto* button : panel->colorButtons())
            if (button->isChecked())
                return qobject_cast<widget::InkColorButton*>(button)->colorValue();
        return {};
    }
    static QString checkedSize(const widget::PenPanel* panel) {
        for (auto* button : panel->sizeButtons())
            if (button->isChecked())
                return qobject_cast<widget::InkSizeButton*>(button)->sizeText();
        return {};
    }
    // The index is the position in colorButtons(), 0 to 8 for the nine swatches; at() requires it
    // to be in range.
    static QAbstractButton* swatch(const widget::PenPanel* panel, int index) {
        return panel->colorButtons().at(index);
    }
    // Looks the button up by its text. An unknown size gives nullptr, and callers click the result
    // directly, so they must name a size the panel has.
    static QAbstractButton* sizeButton(const widget::PenPanel* panel, const QString& size) {
        for (auto* button : panel->sizeButtons())
            if (qobject_cast<widget::InkSizeButton*>(button)->sizeText() == size) return button;
        return nullptr;
    }

    // A member of the derived fixture, so it is destroyed before the base fixture's board that it
    // was built on.
    std::unique_ptr<widget::BrushMenu> m_menu;
};

// Builds its own engine, board and menu instead of using the fixture, whose SetUp clears the calls
// made during construction.
TEST(BrushMenuConstruction, SendsTheInkPanelsChoiceBeforeReturning) {
    VLTest::register_board_tool_art();
    VLTest::RecordingBoardEngine engine;
    mardusk::velorin::service::whiteboardsvc board(&engine);
    widget::BrushMenu menu(nullptr, &board);
    // The edit mode goes out before the style. The style's arguments are the kind, the colour with
    // alpha first, and the size.
    EXPECT_EQ(engine.calls, QStringList({"setEditMode(0, 0)", "setInkStyle(0, #FF000000, 3)"}));
    EXPECT_TRUE(menu.inkButton()->isChecked());
    EXPECT_FALSE(menu.highlighterButton()->isChecked());
    EXPECT_EQ(menu.penKind(), widget::pen_kind_ink);
    EXPECT_TRUE(menu.highlighterPanel()->isHidden());
    EXPECT_FALSE(menu.inkPanel()->isHidden());
    EXPECT_EQ(menu.size(), QSize(400, 150));
    // The board's echo of that style checks what is checked already and sends nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.calls.size(), 2);
}

TEST_F(BrushMenuTest, EachKindSendsItsOwnPanelsChoice) {
    // The spy starts before the first click and should end at three signals: highlighter, ink,
    // highlighter. The last click, on the kind already checked, adds none.
    QSignalSpy kinds(m_menu.get(), &widget::BrushMenu::penKindChanged);
    m_menu->highlighterButton()->click();
    EXPECT_EQ(m_engine.calls, QStringList({"setEditMode(0, 0)", "setInkStyle(1, #80FF0000, 22)"}));
    EXPECT_EQ(m_menu->penKind(), widget::pen_kind_highlighter);
    EXPECT_TRUE(m_menu->inkPanel()->isHidden());
    settle();

    // The hidden ink panel's choice is kept but not sent; the highlighter's goes out.
    swatch(m_menu->inkPanel(), 1)->click();
    sizeButton(m_menu->inkPanel(), "8")->click();
    EXPECT_TRUE(m_engine.calls.isEmpty());
    // Each click sends a whole style, taking the other half from what is checked: 34 goes out with
    // the old red, then the blue swatch goes out with 34.
    sizeButton(m_menu->highlighterPanel(), "34")->click();
    swatch(m_menu->highlighterPanel(), 4)->click();
    EXPECT_EQ(m_engine.calls,
              QStringList({"setInkStyle(1, #80FF0000, 34)", "setInkStyle(1, #802962FF, 34)"}));
    settle();

    m_menu->inkButton()->click();
    // The red and the 8 clicked while this panel was hidden are sent only now, with the switch
    // back to ink.
    EXPECT_EQ(m_engine.calls, QStringList({"setEditMode(0, 0)", "setInkStyle(0, #FFFF0000, 8)"}));
    settle();
    m_menu->highlighterButton()->click();
    EXPECT_EQ(m_engine.calls, QStringList({"setEditMode(0, 0)", "setInkStyle(1, #802962FF, 34)"}));
    settle();

    // Clicking the checked kind again keeps it and sends nothing.
    m_menu->highlighterButton()->click();
    EXPECT_TRUE(m_menu->highlighterButton()->isChecked());
    EXPECT_TRUE(m_engine.calls.isEmpty());
    // Fatal on a wrong count, because the reads below index into the spy's list.
    ASSERT_EQ(kinds.count(), 3);
    EXPECT_EQ(kinds.at(0).at(0).toInt(), 1);
    EXPECT_EQ(kinds.at(1).at(0).toInt(), 0);
}

TEST_F(BrushMenuTest, PanelsHoldNineSwatchesAndTheirSizes) {
    // The two orders differ: black is index 0 for ink and 6 for the highlighter. Tests that pick a
    // swatch by index depend on these lists.
    EXPECT_EQ(colorValues(m_menu->inkPanel()),
              QStringList({"#FF000000", "#FFFF0000", "#FFFFA726", "#FFFFFF00", "#FF388E3C",
                           "#FF2962FF", "#FFD500F9", "#FFFFFFFF", "#FF8D6E63"}));
    EXPECT_EQ(colorValues(m_menu->highlighterPanel()),
              QStringList({"#80FF0000", "#80FFA726", "#80FFFF00", "#80388E3C", "#802962FF",
                           "#80D500F9", "#80000000", "#80FFFFFF", "#808D6E63"}));
    // The highlighter shows its colours opaque.
    EXPECT_TRUE(swatch(m_menu->highlighterPanel(), 6)->styleSheet().contains("#FF000000"));
    EXPECT_EQ(checkedColor(m_menu->inkPanel()), "#FF000000");
    EXPECT_EQ(checkedSize(m_menu->inkPanel()), "3");
    EXPECT_EQ(checkedColor(m_menu->highlighterPanel()), "#80FF0000");
    EXPECT_EQ(checkedSize(m_menu->highlighterPanel()), "22");

    // The pictures are shared between sizes: 1 and 16 both use size_1, 8 and 34 use size_5 and
    // size_4, and 7 gives size_1 as well.
    const struct {
        const char* size;
        const char* icon;
    } icons[] = {{"1", "size_1"},  {"2", "size_2"},  {"3", "size_3"},  {"5", "size_4"},
                 {"8", "size_5"},  {"16", "size_1"}, {"22", "size_2"}, {"28", "size_3"},
                 {"34", "size_4"}, {"7", "size_1"}};
    for (const auto& c : icons) {
        EXPECT_EQ(widget::InkSizeButton::iconName(c.size), c.icon) << c.size;
        const QString style = widget::InkSizeButton(c.size).styleSheet();
        // The closing bracket is part of the pattern, so "size_1_selected)" cannot pass for the
        // plain "size_1)".
        EXPECT_TRUE(style.contains(QString(":/assets/%1)").arg(c.icon))) << c.size;
        EXPECT_TRUE(style.contains(QString(":/assets/%1_selected)").arg(c.icon))) << c.size;
    }
}

TEST_F(BrushMenuTest, FollowsTheBoardsInkIgnoringCase) {
    // The report is in lower case while the swatch holds "#FFFFFFFF"; a case-sensitive comparison
    // would leave black checked.
    emit m_board.penstyle_changed("#ffffffff", 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(checkedColor(m_menu->inkPanel()), "#FFFFFFFF");
    EXPECT_EQ(checkedSize(m_menu->inkPanel()), "2");
    // The newly checked buttons send the style once more, as one; the board's echo ends there.
    EXPECT_EQ(m_engine.calls, QStringList({"setInkStyle(0, #FFFFFFFF, 2)"}));
    // Further rounds of the event loop would show a menu and board that keep answering each other,
    // as the call count would pass 1.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(m_engine.calls.size(), 1);
    EXPECT_EQ(checkedSize(m_menu->inkPanel()), "2");
    settle();

    // This pair is the highlighter's current choice, and its half-transparent red is no ink
    // swatch. So nothing changes on either panel and nothing is sent.
    emit m_board.penstyle_changed("#80FF0000", 22);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_engine.calls.isEmpty());
    EXPECT_EQ(checkedColor(m_menu->inkPanel()), "#FFFFFFFF");
    EXPECT_EQ(checkedSize(m_menu->inkPanel()), "2");
    EXPECT_EQ(checkedColor(m_menu->highlighterPanel()), "#80FF0000");
    EXPECT_EQ(checkedSize(m_menu->highlighterPanel()), "22");
}

// The kind reaches the button as a dynamic property, which a style sheet can select on, and the
// button ends up checked for either kind.
TEST_F(BrushMenuTest, PenButtonsTakeTheKindsLook) {
    QPushButton penMenu;
    // Qt ignores setChecked() on a button that is not checkable, so the checks below need this.
    penMenu.setCheckable(true);
    penMenu.setStyleSheet("QPushButton[highlighter=\"true\"]{background:yellow;}");
    m_menu->highlighterButton()->click();
    widget::restyle_pen_button(&penMenu, m_menu->penKind());
    EXPECT_TRUE(penMenu.property("highlighter").toBool());
    EXPECT_TRUE(penMenu.isChecked());
    widget::restyle_pen_button(&penMenu, widget::pen_kind_ink);
    EXPECT_FALSE(penMenu.property("highlighter").toBool());
    EXPECT_TRUE(penMenu.isChecked());
    // A null button is accepted; the call passes by returning.
    widget::restyle_pen_button(nullptr, widget::pen_kind_ink);
}

TEST_F(BrushMenuTest, Screenshot) {
    QWidget board;
    board.setObjectName("board");
    board.setStyleSheet("QWidget#board{background-color:rgb(120,120,120);}");
    board.resize(900, 500);
    auto* grid = new QGridLayout(&board);
    grid->setContentsMargins(0, 0, 0, 0);
    // While it has this parent the menu is owned twice, by the widget tree and by m_menu.
    m_menu->setParent(&board);
    grid->addWidget(m_menu.get(), 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    board.show();
    ASSERT_TRUE(VLTest::wait_until([&] { return m_menu->isVisible(); }));
    const QImage shot = board.grab().toImage();
    const QRect menu = m_menu->geometry();
    EXPECT_EQ(menu.size(), QSize(400, 150));
    // Centred across the 900 pixel board: (900 - 400) / 2 = 250.
    EXPECT_EQ(menu.topLeft(), QPoint(250, 0));
    // Both corners lie on the grey border, as QRect::bottomRight() is the last pixel inside; three
    // pixels further in the fill is white.
    EXPECT_EQ(QColor(shot.pixel(menu.topLeft())), QColor(204, 204, 204));
    EXPECT_EQ(QColor(shot.pixel(menu.bottomRight())), QColor(204, 204, 204));
    EXPECT_EQ(QColor(shot.pixel(menu.left() + 3, menu.bottom() - 3)), QColor(255, 255, 255));

    // The checked black swatch: a silver ring around black; the next one is plain red.
    const QRect black(swatch(m_menu->inkPanel(), 0)->mapTo(&board, QPoint(0, 0)), QSize(20, 20));
    EXPECT_EQ(QColor(shot.pixel(black.center())), QColor(0, 0, 0));
    // Two pixels in from the left edge at mid-height hits the ring of a checked swatch; the same
    // spot on the unchecked red one shows its own colour.
    EXPECT_EQ(QColor(shot.pixel(black.left() + 2, black.center().y())), QColor(192, 192, 192));
    const QRect red(swatch(m_menu->inkPanel(), 1)->mapTo(&board, QPoint(0, 0)), QSize(20, 20));
    EXPECT_EQ(QColor(shot.pixel(red.left() + 2, red.center().y())), QColor(255, 0, 0));
    // Takes the menu back before the local board is destroyed, which would otherwise delete it as
    // a child and leave m_menu to delete it again.
    m_menu->setParent(nullptr);
}

TEST(DropdownToggleButton, OpensCentredAndLogsWithoutADropdown) {
    // Half the free space on each side: (1920 - 400) / 2 = 760 and (1040 - 240) / 2 = 400. The odd
    // sizes below leave the same free space and must give the same point.
    EXPECT_EQ(widget::DropdownToggleButton::centredIn(QRect(0, 0, 1920, 1040), QSize(400, 240)),
              QPoint(760, 400));
    EXPECT_EQ(widget::DropdownToggleButton::centredIn(QRect(0, 0, 1921, 1041), QSize(401, 241)),
              QPoint(760, 400));

    QWidget dropdown;
    dropdown.resize(400, 240);
    widget::DropdownToggleButton button(&dropdown, "a.png", "b.png", 30);
    EXPECT_TRUE(dropdown.isHidden());
    button.setDirection("right");
    button.setDropdownPos(QPoint(100, 50));
    button.click();
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(dropdown.isVisible());
    // The position set beforehand becomes the dropdown's top left corner, and its own size is
    // kept.
    EXPECT_EQ(dropdown.geometry(), QRect(100, 50, 400, 240));
    button.click();
    EXPECT_FALSE(button.isChecked());
    EXPECT_TRUE(dropdown.isHidden());

    // Recording starts before the button is made, so the two expected lines are the total for its
    // construction and both calls.
    VLTest::QtMessageRecorder log;
    widget::DropdownToggleButton bare(nullptr, "a.png", "b.png", 30);
    bare.showDropdown(true);
    bare.setDropdownParent(&dropdown);
    EXPECT_EQ(bare.dropdownParent(), nullptr);
    const auto lines = log.messages();
    // Searches within each line, so text around the message does not matter.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("DROPDOWN IS NULL.") != std::string::npos;
                            }),
              2);
}

}  // namespace

namespace {

// Every picture the board tools name is in the resource tree, so no button shows blank.
TEST(BoardToolArt, EveryNamedPictureIsInTheResourceTree) {
    // Registration comes first, since a path that is not in the resource tree loads as a null
    // image.
    VLTest::register_board_tool_art();
    const char* const names[] = {
        ":/assets/tool_pen_black.png",
        ":/assets/tool_highlighter_selected.png",
        ":/assets/size_1",
        ":/assets/size_5_selected",
        ":/assets/prev_black.png",
        ":/assets/next_blue.png",
        ":/assets/PrevPageS.png",
        ":/assets/NewPage.png",
        ":/assets/naviwin_add_blue.png",
        ":/assets/navi_page_del.png",
        ":/assets/navipage_left.png",
        ":/assets/navi_close.png",
        ":/assets/increase_font_size_disabled.png",
        ":/assets/clear_text_hover.png",
        ":/assets/mpenbS.png",
        ":/assets/EraserSelected.png",
        ":/assets/Oval 4.png",
        ":/assets/close.png",
        ":assets/cameraSelected",
        ":assets/micSelect",
        ":assets/voiceclose.png",
        ":/images/config.png",
    };
    // Each name is loaded exactly as spelled above: some have no slash after the colon, and some
    // no suffix to tell the image format by.
    for (const char* name : names) EXPECT_FALSE(QImage(name).isNull()) << name;
}

}  // namespace
