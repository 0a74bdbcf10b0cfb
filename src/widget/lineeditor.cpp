/*
 * Wraps a line edit in a viewing state and an editing state, switched by three buttons.
 * Construction ends in the viewing state; begin_edit opens the field, and confirm or cancel closes
 * it through end_edit before emitting a signal, so listeners find the field read-only again. No
 * copy of the old text is kept: the field's undo history is what cancel goes back through.
 */
#include "widget/lineeditor.h"

#include "widget/panel_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace mardusk::velorin::widget {

namespace {

constexpr int kButtonSize = 22;

// The size fills every %2, so the minimum and maximum pin the button to 22 x 22 pixels. The button
// has no parent until the layout adds it to the editor, which then owns it.
QPushButton* make_button(const char* image, const char* hoverImage) {
    auto* button = new QPushButton;
    button->setStyleSheet(QString("QPushButton { border-image: url(:/assets/%1); min-width: %2px; "
                                  "max-width: %2px; min-height: %2px; max-height: %2px; } "
                                  "QPushButton:hover { border-image: url(:/assets/%3); }")
                              .arg(image)
                              .arg(kButtonSize)
                              .arg(hoverImage));
    return button;
}

}  // namespace

lineeditor::lineeditor(QWidget* parent)
    : QWidget(parent),
      m_field(new QLineEdit),
      m_cancel(make_button("edit_cancel.png", "edit_cancel_hover.png")),
      m_confirm(make_button("edit_confirm.png", "edit_confirm_hover.png")),
      m_edit(make_button("edit.png", "edit_hover.png")) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_field->installEventFilter(this);
    // Property selectors are matched when the style is polished, so each later change of "editing"
    // or "bottomline" is followed by a repolish.
    m_field->setStyleSheet(
        "QLineEdit { border: none; background-color: transparent; border-radius: 0; "
        "padding-top: 3px; padding-bottom: 3px; } "
        "QLineEdit[editing=\"true\"], QLineEdit[bottomline=\"true\"] { "
        "border-bottom: 1px solid rgb(190, 190, 190); }");
    layout->addWidget(m_field);
    layout->addSpacing(1);
    layout->addWidget(m_cancel);
    layout->addWidget(m_confirm);
    layout->addWidget(m_edit);

    connect(m_field, &QLineEdit::textChanged, this, &lineeditor::text_changed);
    connect(m_edit, &QPushButton::clicked, this, &lineeditor::begin_edit);
    connect(m_confirm, &QPushButton::clicked, this, &lineeditor::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &lineeditor::cancel);
    // Has to follow the layout calls: end_edit shows the edit button, and a widget made visible
    // without a parent becomes a window of its own.
    end_edit();
}

QString lineeditor::text() const {
    return m_field->text();
}

// QLineEdit clears its undo history on setText, so the text given here becomes the one that cancel
// restores.
void lineeditor::set_text(const QString& text) {
    m_field->setText(text);
}

int lineeditor::max_length() const {
    return m_field->maxLength();
}

void lineeditor::set_max_length(int length) {
    m_field->setMaxLength(length);
}

QString lineeditor::placeholder_text() const {
    return m_field->placeholderText();
}

void lineeditor::set_placeholder_text(const QString& text) {
    m_field->setPlaceholderText(text);
}

void lineeditor::set_font(const QFont& font) {
    m_field->setFont(font);
}

void lineeditor::set_readonly(bool on) {
    m_readonly = on;
    if (on) {
        m_edit->hide();
        m_cancel->hide();
        m_confirm->hide();
    } else {
        m_edit->show();
    }
}

void lineeditor::set_bottomline(bool on) {
    m_field->setProperty("bottomline", on);
    repolish(m_field);
}

QSize lineeditor::sizeHint() const {
    return QWidget::sizeHint();
}

void lineeditor::begin_edit() {
    if (m_readonly) return;
    m_editing = true;
    m_edit->hide();
    m_cancel->show();
    m_confirm->show();
    m_field->setReadOnly(false);
    m_field->setFocus(Qt::OtherFocusReason);
    set_editing_property(true);
}

void lineeditor::end_edit() {
    m_editing = false;
    // Ending an edit must not bring the edit button back on a read-only editor.
    m_edit->setVisible(!m_readonly);
    m_cancel->hide();
    m_confirm->hide();
    m_field->setReadOnly(true);
    set_editing_property(false);
}

void lineeditor::confirm() {
    // Setting the text anew commits it: the undo history starts here.
    m_field->setText(m_field->text());
    end_edit();
    emit confirmed();
}

void lineeditor::cancel() {
    while (m_field->isUndoAvailable()) m_field->undo();
    // Comes after the undo loop because a read-only QLineEdit reports no undo available, and the
    // typed text would then stay. The loop can pass through several intermediate texts, so
    // text_changed may fire more than once before canceled.
    end_edit();
    emit canceled();
}

void lineeditor::set_editing_property(bool on) {
    m_field->setProperty("editing", on);
    repolish(m_field);
}

// Sees the field's key presses before the field does. Clicking the buttons sends keyboard and
// mouse down the same path, and returning true consumes the key, so a surrounding dialog does not
// also act on Escape or Enter. Other keys go on to the field.
bool lineeditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            m_cancel->click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_confirm->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace mardusk::velorin::widget
