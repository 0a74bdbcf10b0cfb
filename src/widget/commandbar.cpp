/*
 * Turns button and label records into widgets and sorts them into a row and a column, both created
 * without a parent. add_button applies the common look, then place picks layout, stretch and
 * exceptions by kind. Installing one layout gives its widgets to the bar; the destructor frees
 * what is still parentless. A click runs from the button's onClick through com_ButtonClicked to
 * the handler, and the loudspeaker button also drives and follows the speaker switch.
 */
#include "widget/commandbar.h"

#include "widget/styled_widget.h"

#include <QStyle>
#include <QVariant>

namespace mardusk::velorin::widget {

namespace {

constexpr int kColumnSpacing = 30;
constexpr int kRowSpacing = 20;
// Stretch factors of the placement rule: a tip label takes the room of the bar it sits in.
constexpr int kTipStretch = 132;
constexpr int kSpeakingStateStretch = 129;
constexpr int kWideStretch = 36;

}  // namespace

CommandBar::CommandBar(QWidget* parent, util::speaker_switch& speaker)
    : QWidget(parent), m_speaker(speaker), m_column(new QVBoxLayout), m_row(new FittingRow) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setObjectName(QStringLiteral("CommandBar"));
    setStyleSheet(
        QStringLiteral("QWidget#CommandBar{background-color:rgba(255,255,252,0);"
                       "border-color:rgba(0,0,0,0);border-style:solid;border-width:1px;}"));
    m_column->setSpacing(kColumnSpacing);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_row->setSpacing(kRowSpacing);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setAlignment(Qt::AlignHCenter);
}

CommandBar::~CommandBar() {
    // The installed layout is QWidget's to delete. The other is freed here, before the widgets, so
    // that no item of it points at a deleted one.
    for (QLayout* own : {static_cast<QLayout*>(m_column), static_cast<QLayout*>(m_row)}) {
        if (own != layout()) delete own;
    }
    for (const QPointer<QWidget>& widget : m_built) {
        // The QPointer is null once its widget is gone, and a widget with a parent is that
        // parent's to delete, so nothing is deleted twice.
        if (widget && !widget->parent()) delete widget;
    }
}

void CommandBar::add_to_row(QWidget* widget, int stretch) {
    m_row->addWidget(widget, stretch);
}

void CommandBar::add_to_column(QWidget* widget, int stretch) {
    m_column->addWidget(widget, stretch);
}

void CommandBar::add_button(std::shared_ptr<ButtonInfo> info) {
    auto* button = new CommandWidget(nullptr);
    m_built.emplace_back(button);
    m_buttons[info->type()] = button;
    button->set_info(info);
    button->setToolTip(info->tooltip());
    button->setText(info->text());
    button->setStyleSheet(info->style());
    button->setEnabled(info->enabled());
    // Comes after the common look because some kinds override it: mute_audio replaces the tooltip
    // and starts disabled whatever the record says.
    place(button, *info);
    // Connected after place, so a click on mute_audio sets the speaker before the handler hears of
    // it: Qt calls slots in the order of connection.
    connect(button, &CommandWidget::onClick, this, &CommandBar::com_ButtonClicked);
}

void CommandBar::place(CommandWidget* button, const ButtonInfo& info) {
    using T = ButtonType;
    const auto checkable_from_record = [&] { button->setCheckable(info.checkable()); };
    switch (info.type()) {
        case T::mic:
        case T::video:
            add_to_column(button, 1);
            // An explicit hide outlasts the showing of the bar, so the button stays away until
            // code shows it.
            button->setHidden(true);
            checkable_from_record();
            break;
        case T::chat:
            add_to_row(button, 1);
            button->setProperty("unread", false);
            checkable_from_record();
            break;
        case T::mute_audio:
            add_to_column(button, kWideStretch);
            button->setToolTip(QStringLiteral("静音/取消静音"));
            checkable_from_record();
            // Usable once the server answered; it follows every state the server reports.
            button->setEnabled(false);
            connect(&m_speaker, &util::speaker_switch::state_read, button, [button](bool muted) {
                button->setEnabled(true);
                button->setChecked(muted);
                // onClicked flips the open flag and derives the checked look from it. Muted gives
                // checked and open false; the next click makes open true, unchecks the button and
                // calls set_muted(false). Without this line, that click on a new button would turn
                // open to false and mute again.
                button->set_open(!muted);
            });
            connect(&m_speaker, &util::speaker_switch::unavailable, button,
                    [button] { button->setEnabled(false); });
            // Asked only after both connections exist, so an answer given at once still reaches
            // the button.
            m_speaker.refresh();
            // The speaker follows the button's look once the click has settled it, so that the two
            // never disagree, whatever the speaker was at the start.
            connect(
                button, &CommandWidget::onClick, this,
                [this, button] { m_speaker.set_muted(button->isChecked()); }, Qt::DirectConnection);
            break;
        case T::permission:
        case T::add_member:
        case T::start_meeting:
            add_to_row(button, 1);
            button->setHidden(true);
            checkable_from_record();
            break;
        case T::speaking:
            add_to_row(button, 1);
            button->setFlat(info.flat());
            button->setEnabled(info.enabled());
            checkable_from_record();
            button->setHidden(true);
            break;
        // The record's checkable flag is not applied to these, so they remain plain push buttons.
        case T::page_prev:
        case T::page_next:
        case T::page_new:
        case T::normal_mode:
        case T::share:
            add_to_row(button, 2);
            break;
        case T::unused_26:
        case T::unused_28:
        case T::close_window:
            add_to_row(button, 2);
            checkable_from_record();
            // Changes the whole row, not just this button: the gap drops from 20 to 2 between all
            // its items, whatever the order of adding.
            m_row->setSpacing(kTightRowSpacing);
            break;
        case T::speaking_state:
            add_to_row(button, kSpeakingStateStretch);
            button->setProperty("isPresenter", false);
            // Style sheet rules that test a property are not matched again when it changes;
            // unpolishing and polishing makes the button's sheet see the new value.
            button->style()->unpolish(button);
            button->style()->polish(button);
            button->setFlat(info.flat());
            button->setEnabled(info.enabled());
            checkable_from_record();
            break;
        case T::document:
        case T::favorite:
            add_to_row(button, 1);
            break;
        case T::quit_single_mode:
        case T::save:
        case T::delete_widget:
            add_to_row(button, kWideStretch);
            break;
        case T::permission_bar:
        case T::pen_menu:
        case T::highlighter:
        case T::page_navigator:
        case T::cloud_list:
        case T::screenshot:
        case T::text_input:
        case T::mini_mode:
        case T::eraser:
        case T::image:
        case T::pen:
        case T::single_eraser:
        case T::cloud_disk:
        case T::meeting_minutes:
        case T::theme:
            add_to_row(button, 1);
            checkable_from_record();
            break;
        default:
            // Page-navigator and cloud-disk kinds: their creator places them.
            break;
    }
}

void CommandBar::add_label(std::shared_ptr<LabelInfo> info) {
    auto* label = new Labelwidget(nullptr);
    m_built.emplace_back(label);
    label->set_info(info);
    label->setFont(info->font());
    m_labels[info->type()] = label;
    switch (info->type()) {
        case LabelType::page_counter:
            label->setText(info->text());
            label->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(255,255,255,0);}"));
            add_to_row(label, 2);
            break;
        case LabelType::permission_request_tip:
            label->setText(QStringLiteral("权限控制已开启你可以申请成为主讲人"));
            label->setStyleSheet(info->style());
            add_to_row(label, kTipStretch);
            break;
        case LabelType::permission_presenter_tip:
            label->setText(QStringLiteral("权限控制已开启，当前主讲人:"));
            label->setStyleSheet(info->style());
            add_to_row(label, kTipStretch);
            break;
        case LabelType::file_name:
            label->setText(QStringLiteral("当前文件"));
            label->setStyleSheet(info->style());
            label->setAlignment(Qt::AlignCenter);
            add_to_row(label, kTipStretch);
            break;
        default:
            // navi_total_pages and navi_page_number get neither text nor style here, only the
            // record's font.
            add_to_column(label, kWideStretch);
            break;
    }
}

CommandWidget* CommandBar::find_button(ButtonType type) const {
    const auto found = m_buttons.find(type);
    return found == m_buttons.end() ? nullptr : found->second;
}

Labelwidget* CommandBar::find_label(LabelType type) const {
    const auto found = m_labels.find(type);
    return found == m_labels.end() ? nullptr : found->second;
}

void CommandBar::use_row_layout() {
    // Qt gives the row's widgets to the bar here and refuses a second layout, so only the first of
    // the two use_ calls counts.
    setLayout(m_row);
}

void CommandBar::use_column_layout() {
    setLayout(m_column);
}

void CommandBar::set_button_handler(ButtonHandler handler) {
    m_handler = std::move(handler);
}

void CommandBar::com_ButtonClicked(ButtonType _type, bool _isOpen) {
    // Checked at click time, so a handler set after the buttons were added still gets their
    // clicks; with none set, the click is dropped.
    if (m_handler) m_handler(_type, _isOpen);
}

void CommandBar::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
