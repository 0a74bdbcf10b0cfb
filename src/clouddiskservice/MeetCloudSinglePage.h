#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTableWidget;

namespace mardusk::velorin::widget {

// One page of cloud-disk files; it fetches the list and keeps nothing of it yet.
class MeetCloudSinglePage : public QWidget {
    Q_OBJECT
public:
    explicit MeetCloudSinglePage(QWidget* parent = nullptr);

    void load(const QString& unused);

private slots:
    void onRequestFinished(QNetworkReply* reply);

private:
    // Built but never installed on the page, so the page owns it itself.
    std::unique_ptr<QVBoxLayout> m_layout;
    QTableWidget* m_table;
    QNetworkAccessManager* m_manager = nullptr;
};

}  // namespace mardusk::velorin::widget
