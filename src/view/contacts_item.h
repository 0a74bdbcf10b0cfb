#pragma once

#include <QObject>
#include <QStandardItem>
#include <QString>

namespace mardusk::velorin::view {

// One contact row: its account and, once available, its round head picture, shared with the
// participant model through the avatar folder.
class contacts_item : public QObject, public QStandardItem {
    Q_OBJECT
public:
    // A picture already in the avatar folder shows at once, without a request.
    contacts_item(QString accountId, QString headPic);

    QString account_id() const { return m_accountId; }
    contacts_item* clone() const override;

private slots:
    void set_profile_photo(const QString& filepath);

private:
    QString m_accountId;
    QString m_headPic;
};

}  // namespace mardusk::velorin::view
