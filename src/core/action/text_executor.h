#pragma once

#include "core/action/widget_executor.h"

namespace VLCore {

namespace DataModel {
class TextWidget;
}

// Gives a text block the content of a received text action, once its page is shown.
class TextExecutor : public WidgetExecutor {
protected:
    // A text block on another widget is replaced in that widget's model; an action without a
    // text widget changes nothing and still finishes.
    bool apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page) override;

private:
    // The shown text view of a block on the page takes the received bounds and content; the
    // page's model keeps its own widget object, which the view updates.
    static void showOnPage(DataModel::TextWidget& text);
};

}  // namespace VLCore
