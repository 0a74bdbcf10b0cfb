/*
 * Shows a card with two stacked pages over a picture of the parent window. Both pages get the same
 * contacts service and the same selected-members model, so what is picked on one is there on the
 * other. The pages steer the dialog by signals: the home page asks for the second page or reports
 * completion, and the second page supplies the title. Closing ends the dialog with result 0,
 * completion with 1.
 */
#include "view/invitation_view.h"

#include "model/contacts_item_model.h"
#include "service/contacts_svc.h"
#include "view/invitation_view_home.h"
#include "view/invitation_view_more.h"
#include "widget/overlay_exit.h"
#include "widget/panel_style.h"
#include "widget/styled_widget.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>

namespace mardusk::velorin::view {

namespace {

// These values are positions in the stacked layout, so they must match the order in which the
// constructor adds the pages.
enum page_index { home_index = 0, more_index = 1 };

constexpr const char* kTitle = "邀请参会成员";
constexpr Qt::WindowFlags kDialogFlags = Qt::FramelessWindowHint | Qt::Dialog | Qt::SubWindow;

}  // namespace

invitation_view::invitation_view(QWidget* parent)
    : QDialog(parent, kDialogFlags),
      m_contacts(QSharedPointer<service::contacts_svc>::create()),
      m_selected(new model::contacts_item_model(this)),
      m_title(new QLabel),
      m_back(new QPushButton),
      m_pages(new QStackedLayout) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog darkens the whole window it opens over.
    if (parent) {
        setFixedSize(parent->size());
        // The dialog is a window of its own, so it is placed in global coordinates.
        move(parent->mapToGlobal(QPoint(0, 0)));
        // Picture, backdrop and card all go into cell (0, 0); the order in which they are added is
        // their order from bottom to top.
        layout->addWidget(widget::covered_picture(parent), 0, 0);
    } else {
        // With no window to cover, the dialog is just the size of the card.
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(kCardWidth, kCardHeight);
    }
    // Must come before a view is set up on this model: setup_selected_members_view addresses
    // header sections 0 and 1, and the second holds the remove icon.
    m_selected->setColumnCount(2);

    auto* backdrop = new QWidget;
    backdrop->setStyleSheet(widget::kBackdropStyle);
    layout->addWidget(backdrop, 0, 0);
    auto* card = new QWidget;
    card->setObjectName("card");
    // Within the window it darkens, with the backdrop's margin; what the card cannot hold
    // scrolls under its title row, whose 关闭 stays in view.
    card->setFixedSize(widget::fitted_card_size(QSize(kCardWidth, kCardHeight), size()));
    // A style without a selector also applies to the widgets inside the card, which is why labels
    // and pages in it set "border: none" for themselves.
    card->setStyleSheet("background-color: rgb(241, 241,241); border: 1px solid silver");
    widget::add_drop_shadow(card);
    layout->addWidget(card, 0, 0, Qt::AlignCenter);

    auto* cardLayout = new QGridLayout(card);
    m_back->setToolTip("返回");
    m_back->hide();
    m_back->setStyleSheet(QString("QPushButton { border-image: url(:/assets/%1); min-width: 20px; "
                                  "max-width: 20px; min-height: 20px; max-height: 20px; } "
                                  "QPushButton:hover { border-image: url(:/assets/%2); }")
                              .arg("back.png", "backSelected.png"));
    connect(m_back, &QPushButton::clicked, this, &invitation_view::switch_to_home_page);
    // The back button, the title and the close button share one cell and differ in alignment, so
    // hiding the back button does not shift the title.
    cardLayout->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setStyleSheet("border: none");
    cardLayout->addWidget(m_title, 0, 0, Qt::AlignCenter);
    auto* closeButton = new QPushButton("关闭");
    closeButton->setStyleSheet(widget::kGreyLinkButtonStyle);
    connect(closeButton, &QPushButton::clicked, this, &invitation_view::close);
    cardLayout->addWidget(closeButton, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* line = new QFrame;
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(
        "border-top: none; border-left: none; border-right: none; "
        "border-bottom: 1px solid rgb(153, 153, 153);");
    cardLayout->addWidget(line, 1, 0);
    auto* pages = new QWidget;
    pages->setObjectName("pages");
    pages->setLayout(m_pages);
    auto* scroller = new QScrollArea;
    scroller->setObjectName("page_scroller");
    // The pages follow the width and height of the scroll area, and scroll bars come up only when
    // their minimum size exceeds it.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setStyleSheet(QString("QScrollArea, QWidget#pages { border: none; } %1")
                                .arg(widget::kThinScrollBarStyle));
    scroller->setWidget(pages);
    cardLayout->addWidget(scroller, 2, 0);

    m_home = new invitation_view_home(m_contacts, m_selected);
    connect(m_home, &invitation_view_home::show_more_members, this,
            &invitation_view::switch_to_more_page);
    connect(m_home, &invitation_view_home::completed, this, &invitation_view::complete);
    m_pages->addWidget(m_home);
    m_more = new invitation_view_more(m_contacts, m_selected);
    connect(m_more, &invitation_view_more::current_page_changed, this,
            [this](int, const QString& title) { m_title->setText(title); });
    m_pages->addWidget(m_more);
    // Called once both pages exist, so the home title replaces whatever the second page may have
    // reported since it was connected.
    switch_to_home_page();
}

invitation_view::~invitation_view() = default;

void invitation_view::run(QWidget* parent) {
    QPointer<invitation_view> dialog = new invitation_view(parent);
    dialog->exec();
    // If the dialog went with its parent, the pointer is null here and the delete does nothing.
    delete dialog.data();
}

void invitation_view::open_over(QWidget* parent) {
    auto* dialog = new invitation_view(parent);
    // done() honours this attribute, so close() and complete() both delete the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QString invitation_view::title() const {
    return m_title->text();
}

int invitation_view::current_page() const {
    return m_pages->currentIndex();
}

// Hides QWidget::close: a call through invitation_view ends the dialog with result 0, which
// QDialog reports as rejected.
void invitation_view::close() {
    done(0);
}

void invitation_view::complete() {
    done(1);
}

void invitation_view::switch_to_home_page() {
    m_title->setText(kTitle);
    m_back->hide();
    m_pages->setCurrentIndex(home_index);
}

// Leaves the title alone: it changes when the page emits current_page_changed.
void invitation_view::switch_to_more_page() {
    m_back->show();
    m_pages->setCurrentIndex(more_index);
}

void invitation_view::paintEvent(QPaintEvent*) {
    widget::paint_styled_background(this);
}

}  // namespace mardusk::velorin::view
