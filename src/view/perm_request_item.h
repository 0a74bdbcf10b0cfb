#pragma once

#include "view/notification_item_base.h"

class QStandardItem;

namespace mardusk::velorin::view {

// One participant's request to speak, with the host's answers.
class perm_request_item : public notification_item_base {
    Q_OBJECT
public:
    // The review status the meeting service takes for each answer.
    static constexpr int kAccepted = 1;
    static constexpr int kRejected = 2;

    perm_request_item(QString text, QStandardItem* item, QWidget* parent = nullptr);

    QStandardItem* item() const { return m_item; }

signals:
    void request_handled();

public slots:
    void accept();
    void reject();

private:
    void review(int status);

    QStandardItem* m_item;
};

}  // namespace mardusk::velorin::view
