#pragma once

#include "widget/label_info.h"

#include <QLabel>

#include <memory>

namespace mardusk::velorin::widget {

// A bar's text label that reports a click as its kind.
class Labelwidget : public QLabel {
    Q_OBJECT
public:
    explicit Labelwidget(QWidget* parent);

    void set_info(std::shared_ptr<LabelInfo> info);
    const std::shared_ptr<LabelInfo>& info() const { return m_info; }

signals:
    void Onclicked(LabelType type);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<LabelInfo> m_info;
};

}  // namespace mardusk::velorin::widget
