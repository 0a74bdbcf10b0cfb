#pragma once

#include <QImage>
#include <QJsonObject>
#include <QWidget>

class QCheckBox;
class QLabel;
class QNetworkReply;
class QPushButton;
class QVBoxLayout;

namespace mardusk::velorin::widget {

// A small modal card about one participant: plain, with the host's options for them, or for
// reviewing their request to present. It only raises intents; the tile sends the requests.
class VLMeetHeadInfoWidget : public QWidget {
    Q_OBJECT
public:
    enum card_mode : int { plain = 0, host_options = 1, request_review = 2 };

    VLMeetHeadInfoWidget(QWidget* parent, int mode, bool self);

    void set_data(const QJsonObject& record);

    // Whether the card is about the local user.
    bool is_self() const { return m_self; }
    QCheckBox* presenter_box() const { return m_presenterBox; }
    QPushButton* remind_button() const { return m_remind; }
    QPushButton* remove_button() const { return m_remove; }
    QLabel* head_label() const { return m_head; }

signals:
    void sHurryUpSpeaker();
    void sMoveOutNumber(bool bRet);
    void sAgree2bSpeaker(int iSvrId);
    void sReject2bSpeaker(int iSvrId);
    void sSetToBeSpeaker();
    void sCanceltoBeSpeaker();

public slots:
    void replyPixmapLoad(QNetworkReply* reply);
    void show_head(const QImage& image);
    void slotCfmWidget(bool bRet);
    void slotCfmCancel();
    void onStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_layout();
    void request_head_picture();
    void refresh_options();
    void remind();
    void remove_member();

    int m_mode;
    bool m_self;
    QJsonObject m_record;
    QPushButton* m_close;
    QLabel* m_head;
    QLabel* m_name;
    QCheckBox* m_presenterBox = nullptr;
    QPushButton* m_remind = nullptr;
    QPushButton* m_remove = nullptr;
    QVBoxLayout* m_layout;
};

}  // namespace mardusk::velorin::widget
