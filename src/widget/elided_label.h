#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

namespace mardusk::velorin::widget {

// A label that elides what does not fit: the one line, or with word wrap the last line that fits.
class elided_label : public QFrame {
    Q_OBJECT
public:
    explicit elided_label(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void set_text(const QString& text);
    void set_word_wrap(bool on);
    void set_elide_mode(Qt::TextElideMode mode);

    // The lines as drawn, top to bottom, in the label's font and size.
    QStringList visible_lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_wordWrap = false;
    QString m_text;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

}  // namespace mardusk::velorin::widget
