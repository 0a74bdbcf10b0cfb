#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace mardusk::velorin::widget {

// A one-line text shown as plain text until its edit button is pressed; then confirm keeps the
// typed text and cancel (or Escape) brings back the text of the last confirm or set_text.
class lineeditor : public QWidget {
    Q_OBJECT
public:
    explicit lineeditor(QWidget* parent = nullptr);

    QString text() const;
    void set_text(const QString& text);
    int max_length() const;
    void set_max_length(int length);
    QString placeholder_text() const;
    void set_placeholder_text(const QString& text);
    void set_font(const QFont& font);

    bool is_editing() const { return m_editing; }
    bool is_readonly() const { return m_readonly; }
    void set_readonly(bool on);
    void set_bottomline(bool on);

    QSize sizeHint() const override;

signals:
    void confirmed();
    void canceled();
    void text_changed(QString text);

public slots:
    void begin_edit();
    void end_edit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();
    void cancel();
    void set_editing_property(bool on);

    bool m_readonly = false;
    bool m_editing = false;
    QLineEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    QPushButton* m_edit;
};

}  // namespace mardusk::velorin::widget
