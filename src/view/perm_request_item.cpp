/*
 * Builds a request row of text, divider and two answer buttons. A click goes through accept() or
 * reject() to review(), which sends the request id held by the model item with the chosen status
 * and then signals that the row is done.
 */
#include "view/perm_request_item.h"

#include "service/meetingsvc.h"
#include "widget/elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItem>

namespace mardusk::velorin::view {

namespace {

// Right and centred together, as the row has always placed its line and buttons.
constexpr Qt::Alignment kButtonAlignment = Qt::AlignRight | Qt::AlignHCenter;

QPushButton* make_answer_button(const QString& text) {
    auto* button = new QPushButton(text);
    button->setStyleSheet(
        "QPushButton { border: none; background-color: transparent; color: rgb(224, 224, 224); } "
        "QPushButton:hover { color: white; }");
    return button;
}

}  // namespace

perm_request_item::perm_request_item(QString text, QStandardItem* item, QWidget* parent)
    : notification_item_base(std::move(text), parent), m_item(item) {
    auto* layout = new QHBoxLayout(this);
    // The parameter was moved into the base, so the label takes the text from there.
    auto* label = new widget::elided_label(this->text());
    // Cutting the middle keeps the start of the name and the closing words of the sentence
    // visible.
    label->set_elide_mode(Qt::ElideMiddle);
    label->setStyleSheet("border: none; background-color: transparent;");
    layout->addWidget(label);
    layout->addSpacing(5);
    auto* line = new QFrame;
    line->setObjectName("line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    line->setStyleSheet(
        "border-left: 1px solid white; border-top: none; border-right: none; "
        "border-bottom: none; background-color: transparent;");
    layout->addWidget(line, 0, kButtonAlignment);
    layout->addSpacing(5);
    auto* rejectButton = make_answer_button("拒绝");
    layout->addWidget(rejectButton, 0, kButtonAlignment);
    layout->addSpacing(10);
    auto* acceptButton = make_answer_button("同意");
    layout->addWidget(acceptButton, 0, kButtonAlignment);
    connect(rejectButton, &QPushButton::clicked, this, &perm_request_item::reject);
    connect(acceptButton, &QPushButton::clicked, this, &perm_request_item::accept);
}

void perm_request_item::accept() {
    review(kAccepted);
}

void perm_request_item::reject() {
    review(kRejected);
}

void perm_request_item::review(int status) {
    // The id is read at the click, not at construction, because the panel may have replaced it
    // with a later one.
    service::meetingsvc::instance()->review_speaker_request(m_item->data(Qt::UserRole + 1).toInt(),
                                                            status);
    // Comes last: the panel's slot runs inside this emit and deletes m_item.
    emit request_handled();
}

}  // namespace mardusk::velorin::view
