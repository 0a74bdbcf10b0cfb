#pragma once

#include <QString>
#include <QWidget>

namespace mardusk::velorin::view {

// A green notification row of the notification panel.
class notification_item_base : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 40;

    notification_item_base(QString text, QWidget* parent);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

}  // namespace mardusk::velorin::view
