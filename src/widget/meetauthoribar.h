#pragma once

#include <QWidget>

namespace mardusk::velorin::widget {

class CommandBar;

// The listener's bar under the permission mode: the notice and the request to speak in the
// middle, the chat and minutes buttons at the right end.
class MeetAuthoriBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kRightMargin = 20;

    explicit MeetAuthoriBar(QWidget* parent);

    CommandBar* speaking_bar() const { return m_speaking; }
    CommandBar* panel_bar() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CommandBar* m_empty;
    CommandBar* m_speaking;
    CommandBar* m_panel;
};

// The style of both permission bars; they share the main tool bar's object name but are blue.
QString permission_bar_style();

}  // namespace mardusk::velorin::widget
