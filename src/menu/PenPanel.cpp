/*
 * Builds a pen's colour and size choosers and reports each new choice as a signal. Clicks and the
 * select methods take the same path: a button's checked state changes, its group emits
 * buttonToggled, and the matching slot stores the value and emits colorChanged or sizeChanged. The
 * stored value and the signal therefore come from the button that became checked.
 */
#include "menu/PenPanel.h"

#include "menu/InkColorButton.h"
#include "menu/InkSizeButton.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

// Wraps a row in a box without margins or spacing, as both rows are placed.
QHBoxLayout* wrapped(QHBoxLayout* row) {
    auto* wrapper = new QHBoxLayout;
    wrapper->setContentsMargins(0, 0, 0, 0);
    wrapper->setSpacing(0);
    wrapper->addLayout(row);
    return wrapper;
}

}  // namespace

// An index outside its list does not fail: value() yields an empty colour, or an empty size text
// that toInt() turns into 0.
PenPanel::PenPanel(const QStringList& displayColors, const QStringList& colorValues,
                   const QStringList& sizes, int colorIndex, int sizeIndex, QWidget* parent)
    : QWidget(parent),
      m_displayColors(displayColors),
      m_colorValues(colorValues),
      m_sizes(sizes),
      m_currentColor(colorValues.value(colorIndex)),
      m_currentSize(sizes.value(sizeIndex).toInt()) {
    setObjectName("PenPanel");
    setStyleSheet(
        "QWidget#PenPanel{background-color:rgb(255,255,255);border-color:rgb(204,204,204);"
        "border-style:solid;border-width:1px;}");

    auto* box = new QVBoxLayout;
    box->setSpacing(2);

    connect(&m_colorGroup, qOverload<QAbstractButton*, bool>(&QButtonGroup::buttonToggled), this,
            &PenPanel::colorButtonToggled);
    auto* colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->setSpacing(16);
    // Swatches beyond the end of a list get empty strings, and entries past the ninth are not
    // shown. The list index becomes the button's id in the group.
    for (int i = 0; i < kSwatchCount; ++i) {
        auto* swatch = new InkColorButton(m_displayColors.value(i), m_colorValues.value(i));
        colorRow->addWidget(swatch);
        // The swatch is checked before it joins the group, so the starting colour does not pass
        // through colorButtonToggled().
        swatch->setChecked(m_colorValues.value(i) == m_currentColor);
        m_colorGroup.addButton(swatch, i);
    }
    box->addLayout(wrapped(colorRow));

    connect(&m_sizeGroup, qOverload<QAbstractButton*, bool>(&QButtonGroup::buttonToggled), this,
            &PenPanel::penSizeChanged);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(48);
    for (int j = 0; j < m_sizes.size(); ++j) {
        auto* sizeButton = new InkSizeButton(m_sizes[j]);
        sizeRow->addWidget(sizeButton);
        m_sizeGroup.addButton(sizeButton, j);
        // Here the button is already in the group, so checking it runs penSizeChanged() during
        // construction, before a caller can have connected to sizeChanged. If two entries have the
        // same number, the later one ends up checked.
        sizeButton->setChecked(m_sizes[j].toInt() == m_currentSize);
    }
    box->addLayout(wrapped(sizeRow));
    // Installing the finished layout makes the panel the parent, and so the owner, of the buttons
    // placed in the nested rows.
    setLayout(box);
}

void PenPanel::selectColor(const QString& color) {
    for (QAbstractButton* button : m_colorGroup.buttons()) {
        auto* swatch = qobject_cast<InkColorButton*>(button);
        // Case is ignored, so "#FF0000" finds a swatch holding "#ff0000". Checking a swatch that
        // is already checked emits nothing.
        if (swatch && swatch->colorValue().compare(color, Qt::CaseInsensitive) == 0)
            swatch->setChecked(true);
    }
}

void PenPanel::selectSize(int size) {
    for (QAbstractButton* button : m_sizeGroup.buttons()) {
        auto* sizeButton = qobject_cast<InkSizeButton*>(button);
        if (sizeButton && sizeButton->sizeText().toInt() == size) sizeButton->setChecked(true);
    }
}

void PenPanel::colorButtonToggled(QAbstractButton* button, bool checked) {
    auto* swatch = qobject_cast<InkColorButton*>(button);
    // One change in an exclusive group toggles two buttons, the old one off and the new one on;
    // ignoring the first leaves one colorChanged per change.
    if (!checked || !swatch) return;
    m_currentColor = swatch->colorValue();
    emit colorChanged(m_currentColor);
}

void PenPanel::penSizeChanged(QAbstractButton* button, bool checked) {
    auto* sizeButton = qobject_cast<InkSizeButton*>(button);
    if (!checked || !sizeButton) return;
    m_currentSize = sizeButton->sizeText().toInt();
    emit sizeChanged(m_currentSize);
}

// A plain QWidget subclass does not draw its style sheet's background and border by itself, so the
// override has to request it.
void PenPanel::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
