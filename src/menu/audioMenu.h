#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// A stand-alone sketch of the audio tools that no window opens: the microphone adds a muted
// voice mark, the camera takes the last one away.
class audioMenu : public QWidget {
    Q_OBJECT
public:
    explicit audioMenu(QWidget* parent = nullptr);

    QToolButton* cameraButton() const { return m_cameraButton; }
    QToolButton* microphoneButton() const { return m_microphoneButton; }
    QVBoxLayout* marks() const { return m_marks; }

public slots:
    void OnAudioClicked();
    void OnVideoClicked();
    // Only writes a debug line: no button is connected to it.
    void OnNewPageButtonClicked(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_box;
    QVBoxLayout* m_marks;
    QToolButton* m_cameraButton;
    QToolButton* m_microphoneButton;
    QMap<QString, QWidget*> m_labels;
    int m_counter = 0;
};
