/*
 * Shows a card over a backdrop with three exclusive picture buttons, one per colour scheme. The
 * constructor lays out the card, gives each button its scheme id and checks the one matching the
 * board's current background. A click then hands the id to apply(), which looks up kSchemes and
 * sets ink and background on the board at once. Closing the view deletes it.
 */
#include "view/settings_theme_view.h"

#include "service/whiteboardsvc.h"
#include "widget/backdrop.h"
#include "widget/overlay_exit.h"
#include "widget/panel_style.h"
#include "widget/styled_widget.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

namespace {

struct scheme_colors {
    const char* picture;
    const char* ink;
    const char* background;
};

// Indexed by the scheme id.
constexpr scheme_colors kSchemes[] = {
    {"theme_green.png", "#FFFFFFFF", "#FF1F795E"},
    {"theme_light.png", "#FF000000", "#FFF5F5F5"},
    {"theme_dark.png", "#FFFFFFFF", "#FF212121"},
};

constexpr int kPenKind = 0;

QPushButton* make_scheme_button(const char* picture) {
    auto* button = new QPushButton;
    button->setCheckable(true);
    // arg fills the lowest number first, so 12 becomes the radius %1 and the picture %2, although
    // %2 stands earlier in the text.
    button->setStyleSheet(
        QString("QPushButton { border: none; background-image: url(:/assets/%2); "
                "min-width: 176px; max-width: 176px; min-height: 134px; max-height: 134px; "
                "border-radius: %1; } "
                "QPushButton:hover { border: 4px solid rgb(79, 193, 176); } "
                "QPushButton:checked { border: 4px solid rgb(79, 193, 176); }")
            .arg(12)
            .arg(picture));
    return button;
}

}  // namespace

settings_theme_view::settings_theme_view(QWidget* parent, service::whiteboardsvc* board)
    : QWidget(parent),
      m_board(board ? board : service::whiteboardsvc::instance()),
      m_schemes(new QButtonGroup(this)),
      m_dark(make_scheme_button(kSchemes[dark_scheme].picture)),
      m_light(make_scheme_button(kSchemes[light_scheme].picture)),
      m_green(make_scheme_button(kSchemes[green_scheme].picture)) {
    setAttribute(Qt::WA_DeleteOnClose);
    new widget::escape_closes(this, [this] { close(); });
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new widget::backdrop, 0, 0);

    auto* content = new QWidget;
    content->setObjectName("content");
    content->setStyleSheet(QString(widget::kWhiteCardStyleTemplate).arg(12));
    widget::add_drop_shadow(content);
    // Same grid cell as the backdrop and added after it, so the card lies on top, centred at its
    // own size.
    layout->addWidget(content, 0, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(content);

    auto* header = new QGridLayout;
    auto* title = new QLabel("设置白板背景颜色");
    title->setStyleSheet("border: none");
    header->addWidget(title, 0, 0, Qt::AlignCenter);
    auto* closeButton = new QPushButton("关闭");
    closeButton->setStyleSheet(widget::kGreyLinkButtonStyle);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Shares the title's cell, so the title stays centred whatever the button's width.
    header->addWidget(closeButton, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(header);

    auto* line = new QFrame;
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setStyleSheet(
        "QFrame { border-left: none; border-right: none; "
        "border-top: 1px solid rgb(190, 190, 190); border-bottom: none; "
        "background-color: transparent; padding: 0; }");
    column->addWidget(line);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(5, 10, 5, 10);
    buttons->addWidget(m_green);
    buttons->addWidget(m_dark);
    buttons->addWidget(m_light);
    column->addLayout(buttons);

    // The ids are given by hand because the buttons stand in the order green, dark, light while
    // their ids run 0, 2, 1 and index kSchemes.
    m_schemes->addButton(m_green, green_scheme);
    m_schemes->addButton(m_dark, dark_scheme);
    m_schemes->addButton(m_light, light_scheme);
    // idClicked reports the user's clicks only, so the setChecked calls below leave the board as
    // it is.
    connect(m_schemes, &QButtonGroup::idClicked, this, &settings_theme_view::apply);

    // name() gives lower-case digits, such as #ff1f795e, hence the comparison without case. A
    // background that matches neither dark nor green checks the light button.
    const QString current = m_board->background_color().name(QColor::HexArgb);
    if (current.compare(kSchemes[dark_scheme].background, Qt::CaseInsensitive) == 0)
        m_dark->setChecked(true);
    else if (current.compare(kSchemes[green_scheme].background, Qt::CaseInsensitive) == 0)
        m_green->setChecked(true);
    else
        m_light->setChecked(true);
}

void settings_theme_view::apply(int scheme) {
    // Keeps the index within 0 to 2. Scheme 2, for example, sets white ink on #FF212121 and passes
    // the current pen width back unchanged.
    if (scheme < green_scheme || scheme > dark_scheme) return;
    const scheme_colors& colors = kSchemes[scheme];
    m_board->set_pen_style(kPenKind, colors.ink, m_board->pen_style().width);
    m_board->set_background_color(colors.background);
}

void settings_theme_view::paintEvent(QPaintEvent*) {
    widget::paint_styled_background(this);
}

}  // namespace mardusk::velorin::view
