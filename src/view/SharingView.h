#pragma once

#include <QJsonObject>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

namespace mardusk::velorin::service {
class whiteboardsvc;
}

namespace mardusk::velorin::view {

// The overlay that shares the meeting: a snapshot of the page, the public link with its QR code,
// and saving the snapshot as a picture.
class SharingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 840;
    static constexpr int kCardHeight = 630;
    static constexpr int kQrSize = 100;

    QWidget* content() const { return m_content; }
    // The page as it was when the view opened; the card shows it fitted to its room.
    QPixmap snapshot() const { return m_picture; }

    SharingView(const QPixmap& snapshot, QWidget* parent, service::whiteboardsvc* board = nullptr);

    // "<Documents>/<subject> - <page>.jpg".
    QString default_file_name() const;
    // Saves the snapshot under the name (".jpg" added without a suffix), asking before it
    // replaces a file; tells the user when the picture cannot be written.
    void save_snapshot_as(QString fileName);

public slots:
    void save_canvas_snapshot();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void on_exported(const QJsonObject& reply);

    service::whiteboardsvc* m_board;
    QPushButton* m_save;
    QLabel* m_link;
    QPushButton* m_copy;
    QLabel* m_qrCode;
    QLabel* m_snapshot;
    // The snapshot as taken: the label shows it fitted to the room the card leaves.
    QPixmap m_picture;
    QWidget* m_content;
};

}  // namespace mardusk::velorin::view
