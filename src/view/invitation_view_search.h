#pragma once

#include "model/user.h"

#include <QJsonObject>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mardusk::velorin::model {
class contacts_item_model;
}

namespace mardusk::velorin::service {
class user_svc;
}

namespace mardusk::velorin::view {

// Finds one user by phone number or e-mail and adds them to the selected members.
class invitation_view_search : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPhotoSize = 100;

    explicit invitation_view_search(model::contacts_item_model* selected,
                                    QWidget* parent = nullptr);
    ~invitation_view_search() override;

public slots:
    void search();
    void on_user_found(QJsonObject result);
    void on_user_not_found();
    void add_found_user();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void show_status(const QString& text);
    void show_hit(bool on);

    model::contacts_item_model* m_selected;
    std::unique_ptr<service::user_svc> m_users;
    // A new user for every hit: the photo of an earlier hit, downloaded late or kept from
    // before, never reaches a later one.
    std::unique_ptr<model::user> m_found;
    QLineEdit* m_field;
    QLabel* m_status;
    QLabel* m_photo;
    QLabel* m_name;
    QPushButton* m_add;
};

}  // namespace mardusk::velorin::view
