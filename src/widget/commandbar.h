#pragma once

#include "platform/speaker_switch.h"
#include "widget/commandwidget.h"
#include "widget/fitting_row.h"
#include "widget/labelwidget.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace mardusk::velorin::widget {

// Builds command buttons and labels from their kinds, places each by its kind's rule and hands
// every click to one handler. The owner installs the row or the column as the bar's layout once
// the widgets are added; until then they have no parent.
class CommandBar : public QWidget {
    Q_OBJECT
public:
    using ButtonHandler = std::function<void(ButtonType, bool)>;

    // Spacing of a row holding window-control buttons, which sit close together.
    static constexpr int kTightRowSpacing = 2;

    // The loudspeaker button follows and switches the given speaker.
    explicit CommandBar(QWidget* parent,
                        util::speaker_switch& speaker = util::platform_speaker_switch());
    ~CommandBar() override;

    void add_button(std::shared_ptr<ButtonInfo> info);
    void add_label(std::shared_ptr<LabelInfo> info);
    CommandWidget* find_button(ButtonType type) const;
    Labelwidget* find_label(LabelType type) const;
    void use_row_layout();
    void use_column_layout();
    void set_button_handler(ButtonHandler handler);

    QHBoxLayout* row() const { return m_row; }
    QVBoxLayout* column() const { return m_column; }

public slots:
    void com_ButtonClicked(ButtonType _type, bool _isOpen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place(CommandWidget* button, const ButtonInfo& info);
    void add_to_row(QWidget* widget, int stretch);
    void add_to_column(QWidget* widget, int stretch);

    util::speaker_switch& m_speaker;
    std::map<ButtonType, CommandWidget*> m_buttons;
    std::map<LabelType, Labelwidget*> m_labels;
    ButtonHandler m_handler;
    // Every widget built here: those still without a parent when the bar goes are deleted with it.
    std::vector<QPointer<QWidget>> m_built;
    // Owned here until one of them becomes the bar's layout.
    QVBoxLayout* m_column;
    FittingRow* m_row;
};

}  // namespace mardusk::velorin::widget
