#pragma once

#include <QDialog>
#include <QSharedPointer>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace mardusk::velorin::model {
class contacts_item_model;
}

namespace mardusk::velorin::service {
class contacts_svc;
}

namespace mardusk::velorin::view {

class invitation_view_home;
class invitation_view_more;

// The modal invitation card over the darkened meeting window: the home page sends the
// invitation, the more-members page finds people; both fill one list of selected members.
class invitation_view : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 840;
    static constexpr int kCardHeight = 630;

    explicit invitation_view(QWidget* parent);
    ~invitation_view() override;

    // Runs the dialog modally over the parent. Should the parent go while it runs (the board is
    // left meanwhile), the dialog goes with it and nothing is touched afterwards.
    static void run(QWidget* parent);
    // Opens the dialog modally over the parent and returns at once: no event loop runs inside
    // the caller. The dialog deletes itself when closed, or goes with its parent.
    static void open_over(QWidget* parent);

    model::contacts_item_model* selected_members() const { return m_selected; }
    invitation_view_home* home_page() const { return m_home; }
    invitation_view_more* more_page() const { return m_more; }
    QString title() const;
    int current_page() const;

public slots:
    void close();
    void complete();
    void switch_to_home_page();
    void switch_to_more_page();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSharedPointer<service::contacts_svc> m_contacts;
    model::contacts_item_model* m_selected;
    QLabel* m_title;
    QPushButton* m_back;
    QStackedLayout* m_pages;
    invitation_view_home* m_home;
    invitation_view_more* m_more;
};

}  // namespace mardusk::velorin::view
