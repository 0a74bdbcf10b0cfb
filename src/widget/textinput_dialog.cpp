/*
 * Edits one board text block in a dialog: the constructor builds the widgets and, when editing,
 * fills them from the given block. The editor itself holds the working state: its font is the
 * current size, its text colour the chosen colour, and the slots read both back from it rather
 * than from m_fontSize or m_textColor. Accept renders the text first and then updates or inserts
 * the block on m_board; delete asks before it calls the board. Cancel just closes, with nothing to
 * undo.
 */
#include "widget/textinput_dialog.h"

#include "app/app_identity.h"
#include "util/image_helpers.h"
#include "widget/overlay_exit.h"
#include "widget/text_block_file_name.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QUuid>

namespace mardusk::velorin::widget {

namespace {

const char* const kColorButtonStyle =
    "QPushButton{border-color:none;border-width:0px;border-radius:8px;background-color:%1;"
    "min-width:16px;max-width:16px;min-height:16px;max-height:16px;}"
    "QPushButton:checked{border:3px solid silver;}"
    "QPushButton:hover{border:2px solid silver;}";
// One name fills each %1, so an icon needs three assets: the name itself, and the name with _hover
// and with _disabled.
const char* const kIconButtonStyle =
    "QPushButton{border-image:url(:/assets/%1.png);border:none;"
    "min-width:16px;max-width:16px;min-height:16px;max-height:16px;}"
    "QPushButton:hover{border-image:url(:/assets/%1_hover.png);}"
    "QPushButton:disabled{border-image:url(:/assets/%1_disabled.png);}";
// %1 takes declarations for the button's normal state, %2 whole rules that follow it.
const char* const kTextButtonStyle = "QPushButton{border:none;width:60px;height:25px;%1}%2";
constexpr int kPanelColumnWidth = 210;
constexpr int kNewBlockFontSize = 40;

QPushButton* flat_button(const QString& style) {
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setStyleSheet(style);
    return button;
}

QPushButton* icon_button(const char* icon, const char* tooltip) {
    auto* button = flat_button(QString(kIconButtonStyle).arg(icon));
    button->setToolTip(tooltip);
    return button;
}

QPushButton* text_button(const char* text, const char* base, const char* extra) {
    auto* button = flat_button(QString(kTextButtonStyle).arg(base, extra));
    button->setText(text);
    return button;
}

}  // namespace

textinput_dialog::textinput_dialog(QWidget* parent, bool editing, const QString& id,
                                   const QString& text, const QString& textColor,
                                   const QString& backgroundColor, int fontSize,
                                   const QString& targetId, service::whiteboardsvc* board)
    : QDialog(parent),
      m_board(board),
      m_editing(editing),
      m_id(id),
      m_text(text),
      m_fontSize(fontSize),
      m_targetId(targetId) {
    m_backgroundColor.setNamedColor(backgroundColor);
    m_textColor.setNamedColor(textColor);
    setWindowFlags(Qt::Dialog | Qt::SubWindow | Qt::FramelessWindowHint);
    // Must be filled before buildInterface(), whose colour row makes one button per entry and
    // checks the first.
    m_colors = QStringList{"#FF000000", "#FFFF0000", "#FF388E3C", "#FF2962FF", "#FFD500F9"};
    buildInterface();

    // The passed text, text colour and font size are used just when editing; a new block starts
    // empty at kNewBlockFontSize. The background colour serves both cases, in
    // on_accept_btn_clicked().
    if (m_editing) {
        // Set before the text, because setPlainText() inserts with the current character format.
        m_editor->setTextColor(m_textColor);
        setFontSize(m_fontSize);
        m_editor->setPlainText(m_text);
        const bool hasText = !m_text.isEmpty();
        m_acceptButton->setEnabled(hasText);
        m_clearButton->setEnabled(hasText);
        // name() gives lower-case hex and the palette is upper-case, so #ff2962ff is raised to
        // #FF2962FF and found at index 3. A colour outside the palette gives -1 and moves no check
        // mark.
        const int match = m_colors.indexOf(m_textColor.name(QColor::HexArgb).toUpper());
        if (match >= 0) m_colorGroup.button(match)->setChecked(true);
        m_editor->moveCursor(QTextCursor::End);
    } else {
        m_acceptButton->setEnabled(false);
        m_clearButton->setEnabled(false);
        m_deleteButton->hide();
    }
    m_editor->setFocus(Qt::OtherFocusReason);
}

void textinput_dialog::buildInterface() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Dims the whole board window the parent belongs to.
    if (QWidget* parent = parentWidget()) {
        setFixedSize(parent->window()->size());
        move(parent->mapToGlobal(QPoint(0, 0)));
        grid->addWidget(covered_picture(parent->window()), 0, 0);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    auto* overlay = new QWidget;
    overlay->setStyleSheet("background-color: rgba(0, 0, 0, 150)");
    // The covered picture, this overlay and the panel share cell (0,0), stacked in the order they
    // are added, so the panel must come last.
    grid->addWidget(overlay, 0, 0);

    m_panel = new QWidget;
    // Without a selector this style reaches the child widgets too, which is why the size label
    // sets its own border to none.
    m_panel->setStyleSheet("background-color: rgb(241, 241,241); border: 1px solid silver");
    grid->addWidget(m_panel, 0, 0, Qt::AlignCenter);
    auto* panelGrid = new QGridLayout(m_panel);
    panelGrid->setContentsMargins(0, 10, 0, 5);
    for (int column = 0; column < 3; ++column)
        panelGrid->setColumnMinimumWidth(column, kPanelColumnWidth);
    // The rows come before the editor, since on_text_changed(), connected below, uses their clear
    // and accept buttons.
    panelGrid->addLayout(buildColorRow(), 0, 0);
    panelGrid->addLayout(buildSizeRow(), 0, 1);
    panelGrid->addLayout(buildButtonRow(), 0, 2);

    m_editor = new QTextEdit;
    m_editor->setStyleSheet(
        "QTextEdit{border:none;border-top:1px solid silver;margin-left:5;margin-right:5;}");
    m_editor->setMinimumHeight(99);
    m_editor->setLineWrapMode(QTextEdit::WidgetWidth);
    // Pasted text comes in plain, which keeps the block in one format: the board is given one
    // colour and one size for all of it.
    m_editor->setAcceptRichText(false);
    m_editor->setAutoFormatting(QTextEdit::AutoNone);
    QFont font = m_editor->font();
    // Sized in pixels, as pixelSize() would be -1 for a font set in points, and the size slots and
    // accept read it.
    font.setPixelSize(kNewBlockFontSize);
    m_editor->setFont(font);
    m_editor->setReadOnly(false);
    m_editor->setEnabled(true);
    connect(m_editor, &QTextEdit::textChanged, this, &textinput_dialog::on_text_changed);
    panelGrid->addWidget(m_editor, 2, 0, 1, 3);
}

QLayout* textinput_dialog::buildColorRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    for (int i = 0; i < m_colors.size(); ++i) {
        auto* button = flat_button(QString(kColorButtonStyle).arg(m_colors[i]));
        button->setCheckable(true);
        row->addWidget(button);
        row->addSpacing(5);
        // The id is the index into m_colors, which on_btn_group_btn_clicked() and the constructor
        // rely on.
        m_colorGroup.addButton(button, i);
    }
    row->addStretch();
    m_colorGroup.button(0)->setChecked(true);
    // idClicked comes from clicks, not from setChecked(), so checking a button in code does not
    // recolour the text.
    connect(&m_colorGroup, &QButtonGroup::idClicked, this,
            &textinput_dialog::on_btn_group_btn_clicked);
    return row;
}

QLayout* textinput_dialog::buildSizeRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_increaseButton = icon_button("increase_font_size", "增大字体");
    row->addWidget(m_increaseButton);
    row->addSpacing(5);
    m_sizeLabel = new QLabel(QString::number(kNewBlockFontSize));
    m_sizeLabel->setStyleSheet("border: none");
    row->addWidget(m_sizeLabel);
    row->addSpacing(5);
    m_decreaseButton = icon_button("decrease_font_size", "减小字体");
    row->addWidget(m_decreaseButton);
    row->addSpacing(10);
    m_clearButton = icon_button("clear_text", "清除文本");
    row->addWidget(m_clearButton);
    row->addStretch();
    connect(m_increaseButton, &QPushButton::clicked, this, &textinput_dialog::increase_font_size);
    connect(m_decreaseButton, &QPushButton::clicked, this, &textinput_dialog::decrease_font_size);
    connect(m_clearButton, &QPushButton::clicked, this,
            &textinput_dialog::on_clear_text_btn_clicked);
    return row;
}

QLayout* textinput_dialog::buildButtonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_deleteButton =
        text_button("删除", "", "QPushButton:hover{color:white;background-color:red;}");
    row->addWidget(m_deleteButton);
    row->addSpacing(5);
    m_cancelButton = text_button(
        "取消", "", "QPushButton:hover{color:white;background-color:rgb(59, 153, 252);}");
    row->addWidget(m_cancelButton);
    row->addSpacing(5);
    m_acceptButton =
        text_button("确定", "color:white;background-color:rgb(59, 153, 252);",
                    "QPushButton:disabled{color:rgb(216, 216, 216);background-color:transparent;}");
    row->addWidget(m_acceptButton);
    row->addSpacing(10);
    connect(m_deleteButton, &QPushButton::clicked, this, &textinput_dialog::on_delete_btn_clicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &textinput_dialog::on_cancel_btn_clicked);
    connect(m_acceptButton, &QPushButton::clicked, this, &textinput_dialog::on_accept_btn_clicked);
    return row;
}

// Changes editor and label together, so that the label shows the size accept will use. It checks
// no range; the two step slots do that before calling.
void textinput_dialog::setFontSize(int size) {
    QFont font = m_editor->font();
    font.setPixelSize(size);
    m_editor->setFont(font);
    m_sizeLabel->setText(QString::number(size));
}

void textinput_dialog::on_text_changed() {
    const QString text = m_editor->toPlainText();
    m_clearButton->setEnabled(!text.isEmpty());
    // Text of blanks alone can be cleared but not accepted.
    m_acceptButton->setEnabled(!text.trimmed().isEmpty());
}

void textinput_dialog::increase_font_size() {
    const int size = m_editor->font().pixelSize();
    if (size < kMaxFontSize) setFontSize(size + 1);
    // From 79 the size becomes 80 and the button goes off; at 80 the size stays and the button
    // goes off as well.
    if (size + 1 >= kMaxFontSize) m_increaseButton->setEnabled(false);
    m_decreaseButton->setEnabled(true);
    m_editor->setFocus();
}

void textinput_dialog::decrease_font_size() {
    const int size = m_editor->font().pixelSize();
    if (size > kMinFontSize) setFontSize(size - 1);
    // The mirror case: 31 becomes 30, the minimum, and turns the button off.
    if (size - 1 <= kMinFontSize) m_decreaseButton->setEnabled(false);
    m_increaseButton->setEnabled(true);
    m_editor->setFocus();
}

void textinput_dialog::on_btn_group_btn_clicked(int id) {
    set_font_color(m_colors.value(id));
}

void textinput_dialog::set_font_color(const QString& color) {
    // Setting the text anew gives all of it the colour, not only what is typed next.
    m_editor->setTextColor(QColor(color));
    // Read before clear() empties the editor. setPlainText() also drops the undo history and puts
    // the cursor at the start, hence the move to the end.
    const QString text = m_editor->toPlainText();
    m_editor->clear();
    m_editor->setPlainText(text);
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
}

void textinput_dialog::on_clear_text_btn_clicked() {
    m_editor->clear();
    m_editor->setFocus();
}

void textinput_dialog::on_cancel_btn_clicked() {
    close();
}

void textinput_dialog::on_delete_btn_clicked() {
    QMessageBox box(QMessageBox::NoIcon, app::kAppTitle, "确定要删除当前文本?",
                    QMessageBox::Yes | QMessageBox::No);
    // Dismissing the box with Escape counts as No, so the block stays and the editor remains open.
    if (box.exec() != QMessageBox::Yes) return;
    m_board->delete_text_block(m_id, m_targetId);
    close();
}

void textinput_dialog::on_accept_btn_clicked() {
    const int pixelSize = m_editor->font().pixelSize();
    // The colour at the cursor stands for all the text, since set_font_color() recolours the whole
    // of it.
    const QColor textColor = m_editor->textColor();
    const QString text = m_editor->toPlainText();
    const QString file = text_block_file_name(text, textColor, m_backgroundColor, pixelSize);
    const QString colorName = textColor.name(QColor::HexArgb);
    const QString backgroundName = m_backgroundColor.name(QColor::HexArgb);
    // Rendered before the board is called, because the board is given the picture's size.
    const QPixmap picture =
        util::render_text_block_pixmap(file, text, pixelSize, colorName, backgroundName);
    // A text too long to draw stays here to be shortened; the board never gets a block without
    // its picture.
    if (picture.isNull()) return;
    if (m_editing) {
        m_board->update_text_block(m_id, text, colorName, backgroundName, pixelSize, picture.size(),
                                   m_targetId);
    } else {
        // A new block gets its id here; an edited one keeps the id it came with, so that the board
        // changes the same block.
        m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_board->insert_text_block(m_id, text, colorName, backgroundName, pixelSize,
                                   picture.size());
    }
    close();
}

}  // namespace mardusk::velorin::widget
