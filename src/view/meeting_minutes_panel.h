#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace mardusk::velorin::service {
class meeting_minutes_service;
}
namespace mardusk::velorin::widget {
class loadingwidget;
}

namespace mardusk::velorin::view {

class meeting_minutes_view;

// The minutes side panel: a title bar over the minutes page, with a loading overlay while the
// minutes are fetched and a reload button when that failed.
class meeting_minutes_panel : public QWidget {
    Q_OBJECT
public:
    // The width it asks for; a window too narrow for it and the board's least room gets a
    // narrower panel rather than one cut off at the window's edge.
    static constexpr int kWidth = 435;
    static constexpr int kTitleBarHeight = 36;

    explicit meeting_minutes_panel(QWidget* parent);

    QSize sizeHint() const override;
    meeting_minutes_view* minutes_view() const { return m_view; }
    QPushButton* reload_button() const { return m_reload; }
    QPushButton* close_button() const { return m_close; }
    QLabel* title() const { return m_title; }
    bool loading() const { return !m_loading.isNull(); }

signals:
    void request_close();

public slots:
    void switch_to_mm_view();
    void switch_to_comments_view(const QString& nodeid, const QString& nodetitle);
    void switch_to_details_view(const QString& nodeid, const QString& nodetitle);
    void show_loading_view();
    void hide_loading_view();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void raise_request_close();
    void on_backbtn_clicked();
    void on_mm_view_loaded();
    void on_comment_view_loaded();
    void on_view_load_failed();
    void reload();

private:
    std::shared_ptr<service::meeting_minutes_service> m_service;
    QGridLayout* m_grid;
    QPushButton* m_back;
    QLabel* m_title;
    QPushButton* m_close;
    QPushButton* m_reload;
    QPointer<widget::loadingwidget> m_loading;
    QStackedLayout* m_pages;
    meeting_minutes_view* m_view;
};

}  // namespace mardusk::velorin::view
