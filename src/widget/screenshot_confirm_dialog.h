#pragma once

#include <QDialog>

class QPushButton;

namespace mardusk::velorin::widget {

class screenshot_backdrop;

// The small bar under a dragged rectangle: "确定" cuts it out, "取消" drops it.
class screenshot_confirm_dialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 150;

    explicit screenshot_confirm_dialog(screenshot_backdrop* parent);

    QPushButton* confirm_button() const { return m_confirm; }
    QPushButton* cancel_button() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

}  // namespace mardusk::velorin::widget
