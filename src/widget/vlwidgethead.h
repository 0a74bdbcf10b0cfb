#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace mardusk::velorin::widget {

// The title bar of a small frameless window: a centred title and a close button.
class VLWidgetHead : public QWidget {
    Q_OBJECT
public:
    explicit VLWidgetHead(const QString& title);

    QLabel* title_label() const { return m_title; }
    QPushButton* close_button() const { return m_close; }

signals:
    void sExitWnd();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QPushButton* m_close;
};

}  // namespace mardusk::velorin::widget
