#pragma once

#include "widget/vlwidgetmove.h"

class QLabel;

namespace mardusk::velorin::widget {

class VLWidgetHead;

// The small application-modal notice titled "提示" for refused actions and hints. Its close
// button only hides it, so a caller may show the same window again.
class VLMeetTipsWnd : public VLWidgetMove {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 80;
    static constexpr int kMinimumHeight = 160;

    VLMeetTipsWnd(QWidget* parent, const QString& text);

    const QString& text() const { return m_text; }
    VLWidgetHead* head() const { return m_head; }
    QLabel* text_label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    VLWidgetHead* m_head;
    QLabel* m_label;
};

}  // namespace mardusk::velorin::widget
