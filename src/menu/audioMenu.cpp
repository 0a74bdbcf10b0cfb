/*
 * Keeps a column of icon labels that two buttons lengthen and shorten like a stack. m_counter is
 * the number of marks and also the number in the newest mark's name, through which m_labels finds
 * the widget to remove.
 */
#include "menu/audioMenu.h"

#include "widget/styled_widget.h"

#include <QDebug>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* tool_button(const char* icon) {
    auto* button = new QToolButton;
    button->setIconSize(QSize(40, 40));
    button->setCheckable(true);
    button->setStyleSheet("QToolButton{background:transparent;} ");
    button->setIcon(QIcon(icon));
    return button;
}

}  // namespace

audioMenu::audioMenu(QWidget* parent)
    : QWidget(parent), m_box(new QVBoxLayout(this)), m_marks(new QVBoxLayout) {
    m_cameraButton = tool_button(":assets/cameraSelected");
    connect(m_cameraButton, &QToolButton::clicked, this, &audioMenu::OnVideoClicked);
    m_microphoneButton = tool_button(":assets/micSelect");
    connect(m_microphoneButton, &QToolButton::clicked, this, &audioMenu::OnAudioClicked);
    m_box->addWidget(m_cameraButton);
    m_box->addWidget(m_microphoneButton);
    m_box->addLayout(m_marks);
    // The stretch comes before the marks in this layout, so it takes the spare height and pushes
    // them to the bottom.
    m_marks->addStretch(1);
}

void audioMenu::OnAudioClicked() {
    // Counting first makes the first mark "text1". After two marks, a removal takes "text2" and
    // lowers the counter to 1, so the next mark is "text2" again.
    ++m_counter;
    const QString name = QString::asprintf("text%d", m_counter);
    auto* label = new QLabel(name);
    label->setPixmap(QPixmap(":assets/voiceclose.png"));
    label->setObjectName(name);
    m_labels[name] = label;
    m_marks->addWidget(label);
}

void audioMenu::OnVideoClicked() {
    const QString name = QString::asprintf("text%d", m_counter);
    // The entry stays, so a later mark of the same name replaces it.
    if (QWidget* label = m_labels.value(name)) {
        m_marks->removeWidget(label);
        delete label;
        m_labels[name] = nullptr;
    }
    // With no marks the lookup for "text0" finds nothing, and this test keeps the counter from
    // going below 0.
    if (m_counter > 0) --m_counter;
}

void audioMenu::OnNewPageButtonClicked(bool) {
    qDebug() << __FILE__ << __LINE__ << "NEW PAGE CLICKED";
}

void audioMenu::paintEvent(QPaintEvent*) {
    mardusk::velorin::widget::paint_styled_background(this);
}
