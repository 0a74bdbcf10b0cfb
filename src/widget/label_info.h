#pragma once

#include "widget/button_type.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>

namespace mardusk::velorin::widget {

// One label kind's text, font and look.
class LabelInfo {
public:
    LabelType type() const { return m_type; }
    const QString& text() const { return m_text; }
    const QFont& font() const { return m_font; }
    // Carried with the record; no widget places itself by it.
    const QRectF& geometry() const { return m_geometry; }
    const QString& style() const { return m_style; }

private:
    friend std::shared_ptr<LabelInfo> create_label_info(LabelType type);

    LabelType m_type = LabelType::page_counter;
    QString m_text;
    QFont m_font;
    QRectF m_geometry;
    QString m_style;
};

// A kind outside the known ones gives a record with the default text, font, geometry and style.
std::shared_ptr<LabelInfo> create_label_info(LabelType type);

}  // namespace mardusk::velorin::widget
