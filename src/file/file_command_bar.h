#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace mardusk::velorin::widget {

// The cloud disk's title bar: "云盘" over the home button, the path and "关闭".
class file_command_bar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 24;
    // Longer paths show their first and last characters only.
    static constexpr int kLongPath = 16;
    static constexpr int kPathHead = 8;
    static constexpr int kPathTail = 6;

    explicit file_command_bar(QWidget* parent = nullptr);

    void set_path(const QString& text);
    QString path() const;
    QPushButton* home_button() const { return m_home; }
    QPushButton* close_button() const { return m_close; }

signals:
    void go_home();
    void refresh();
    void close();

private:
    QPushButton* m_home;
    QLabel* m_path;
    QPushButton* m_close;
};

}  // namespace mardusk::velorin::widget
