#pragma once

#include <QWidget>

class QLabel;
class QMovie;

namespace mardusk::velorin::widget {

// A translucent overlay with an animated picture, shown while a panel waits for the server.
class loadingwidget : public QWidget {
    Q_OBJECT
public:
    explicit loadingwidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMovie* m_movie;
    QLabel* m_picture;
    QLabel* m_text;
};

}  // namespace mardusk::velorin::widget
