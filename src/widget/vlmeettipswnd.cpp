/*
 * Lays out a modal notice as a head above a word-wrapped text label. The head's exit signal only
 * hides the window, so it keeps its content for the next showing.
 */
#include "widget/vlmeettipswnd.h"

#include "widget/styled_widget.h"
#include "widget/vlwidgethead.h"

#include <QGridLayout>
#include <QLabel>

namespace mardusk::velorin::widget {

namespace {

constexpr int kTextPointSize = 10;

}  // namespace

VLMeetTipsWnd::VLMeetTipsWnd(QWidget* parent, const QString& text)
    : VLWidgetMove(parent),
      m_text(text),
      m_head(new VLWidgetHead(QStringLiteral("提示"))),
      m_label(new QLabel(text, this)) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255)"));
    m_head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_head, &VLWidgetHead::sExitWnd, this, &QWidget::hide, Qt::DirectConnection);
    m_label->setWordWrap(true);
    m_label->adjustSize();
    m_label->setStyleSheet(
        QStringLiteral("border:none;border-radius:5px;padding:8px 5px;"
                       "color:black;background-color:rgb(255,255,255);"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font;
    font.setPointSize(kTextPointSize);
    m_label->setFont(font);
    // The text is read as markup, so a newline in it shows as a space.
    m_label->setTextFormat(Qt::RichText);
    // Selectable text means the label takes left presses itself, so a drag that starts on it
    // selects text instead of moving the window.
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // The head was made without a parent; adding it to the grid makes this window its owner.
    grid->addWidget(m_head, 0, 0);
    grid->addWidget(m_label, 1, 0, Qt::AlignCenter);
}

void VLMeetTipsWnd::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
