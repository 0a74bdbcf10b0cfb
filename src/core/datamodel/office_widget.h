#pragma once

#include "core/datamodel/markable_widget.h"

namespace VLCore::DataModel {

// A PDF or an office document converted to PDF, shown one page at a time. Its own page number
// is the page on show; the document view turns it.
class OfficeWidget : public MarkableWidget {
public:
    int getModelType() const override { return kModelOfficeWidget; }
    int getPageNumber() const override { return m_pageNumber; }
    void setPageNumber(int pageNumber) { m_pageNumber = pageNumber; }
    bool fromJson(const JsonData& data) override;
    // "pageNo" and "currentPageNumber" both carry the page on show.
    bool toJson(JsonData& out) override;

private:
    int m_pageNumber = 1;
};

}  // namespace VLCore::DataModel
