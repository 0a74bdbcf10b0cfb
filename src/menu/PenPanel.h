#pragma once

#include <QButtonGroup>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace mardusk::velorin::widget {

// One pen's choices: a row of nine colour swatches and a row of sizes, each an exclusive group.
class PenPanel : public QWidget {
    Q_OBJECT
public:
    // The panel always shows this many swatches, whatever the lists hold beyond them.
    static constexpr int kSwatchCount = 9;

    PenPanel(const QStringList& displayColors, const QStringList& colorValues,
             const QStringList& sizes, int colorIndex, int sizeIndex, QWidget* parent = nullptr);

    // Check the swatch or size button carrying that value; a value none carries changes nothing.
    void selectColor(const QString& color);
    void selectSize(int size);

    QString currentColor() const { return m_currentColor; }
    int currentSize() const { return m_currentSize; }
    QList<QAbstractButton*> colorButtons() const { return m_colorGroup.buttons(); }
    QList<QAbstractButton*> sizeButtons() const { return m_sizeGroup.buttons(); }

signals:
    void colorChanged(QString penColor);
    void sizeChanged(int value);

public slots:
    void colorButtonToggled(QAbstractButton* button, bool checked);
    void penSizeChanged(QAbstractButton* button, bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_displayColors;
    QStringList m_colorValues;
    QStringList m_sizes;
    QString m_currentColor;
    int m_currentSize;
    QButtonGroup m_colorGroup;
    QButtonGroup m_sizeGroup;
};

}  // namespace mardusk::velorin::widget
