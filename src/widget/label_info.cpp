/*
 * Turns a label kind into a newly allocated record of preset text, font and style sheet. The
 * function fills the private fields directly, as a friend of the record's class, while other code
 * reads them through const accessors. Each call makes its own record, so two labels of one kind
 * share none.
 */
#include "widget/label_info.h"

namespace mardusk::velorin::widget {

namespace {

const char* const kFontFamily = "微软雅黑";

// A size or weight of -1 leaves that value to QFont's default. Weights follow Qt 5's scale of 0 to
// 99, where 50 is normal and 75 is bold.
QFont label_font(int point_size, int weight) {
    return QFont(QString::fromUtf8(kFontFamily), point_size, weight);
}

}  // namespace

std::shared_ptr<LabelInfo> create_label_info(LabelType type) {
    auto info = std::make_shared<LabelInfo>();
    info->m_type = type;
    switch (type) {
        case LabelType::page_counter:
            info->m_text = QStringLiteral("00/00");
            info->m_font = label_font(-1, -1);
            // The one kind with a geometry and without a style sheet; the others keep an empty
            // rectangle.
            info->m_geometry = QRectF(100, 100, 50, 20);
            break;
        case LabelType::navi_total_pages:
            info->m_text = QStringLiteral("总页数");
            info->m_font = label_font(16, -1);
            info->m_style =
                QStringLiteral("QLabel{background-color:rgba(0,0,0,0);color:rgb(255,255,255);}");
            break;
        case LabelType::navi_page_number:
            info->m_text = QStringLiteral("当前页");
            info->m_font = label_font(16, 80);
            // Minimum and maximum pin the label to 35 x 35 pixels, and a radius of 17, just under
            // half the side, rounds it to nearly a disc.
            info->m_style = QStringLiteral(
                "QLabel{min-width:35px;max-width:35px;min-height:35px;max-height:35px;"
                "border-radius:17px;text-align:center;background-color:rgb(130,130,130);}");
            break;
        case LabelType::permission_request_tip:
            info->m_text = QStringLiteral("权限页");
            // Weight 20 lies between Qt 5's ExtraLight (12) and Light (25), so the tip asks for a
            // thin face.
            info->m_font = label_font(10, 20);
            info->m_style = QStringLiteral(
                "QLabel{min-width:400px;max-width:400px;min-height:40px;max-height:40px;"
                "border-radius:30px;text-align:center;color:rgb(23,133,216);"
                "background-color:rgba(255,255,255,0);}");
            break;
        case LabelType::permission_presenter_tip:
            info->m_text = QStringLiteral("权限页");
            info->m_font = label_font(10, 20);
            // Unlike the request tip, this one fixes only the width, so the height can follow the
            // text.
            info->m_style = QStringLiteral(
                "QLabel{min-width:400px;max-width:400px;border-radius:30px;text-align:center;"
                "color:rgb(23,133,216);background-color:rgba(255,255,255,0);}");
            break;
        case LabelType::file_name:
            info->m_text = QStringLiteral("文件名称");
            info->m_font = label_font(12, 16);
            info->m_style = QStringLiteral(
                "QLabel{min-width:300px;max-width:450px;min-height:30px;max-height:30px;"
                "border-radius:30px;color:rgb(0,0,0);background-color:rgba(182,182,185,150);}");
            break;
    }
    return info;
}

}  // namespace mardusk::velorin::widget
