/*
 * Builds a faintly tinted panel with a movie over a text label, centred as one column. The movie
 * starts in the constructor and nothing here stops it. paintEvent draws the tint, because a
 * QWidget subclass does not paint its style sheet background by itself.
 */
#include "widget/loadingwidget.h"

#include "widget/styled_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

loadingwidget::loadingwidget(QWidget* parent)
    : QWidget(parent),
      m_movie(new QMovie(":/assets/loading.gif", QByteArray(), this)),
      m_picture(new QLabel(this)),
      m_text(new QLabel(this)) {
    setStyleSheet("background-color: rgba(0, 0, 0, 15); border: none;");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    // The widget's style sheet has no selector, so it reaches the labels too; without a background
    // of their own they would lay the tint on twice.
    m_picture->setStyleSheet("background-color: transparent");
    m_text->setStyleSheet("background-color: transparent");
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    column->addWidget(m_text);
    grid->addLayout(column, 0, 0, Qt::AlignCenter);
    m_movie->setCacheMode(QMovie::CacheAll);
    m_movie->setBackgroundColor(Qt::transparent);
    m_picture->setMovie(m_movie);
    m_movie->start();
}

void loadingwidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
