/*
 * Reads the page on show from "currentPageNumber" and writes it back under two keys; when the base
 * class fails, either method stops before it touches the page number.
 */
#include "core/datamodel/office_widget.h"

#include "core/json_data.h"

namespace VLCore::DataModel {

bool OfficeWidget::fromJson(const JsonData& data) {
    if (!MarkableWidget::fromJson(data)) return false;
    m_pageNumber = data.getInt("currentPageNumber");
    return true;
}

bool OfficeWidget::toJson(JsonData& out) {
    if (!MarkableWidget::toJson(out)) return false;
    out.value()["pageNo"] = m_pageNumber;
    out.value()["currentPageNumber"] = m_pageNumber;
    return true;
}

}  // namespace VLCore::DataModel
