#pragma once

#include "core/action/widget_executor.h"

namespace VLRender::View {
class TextView;
}

namespace VLCore {

namespace DataModel {
class TextWidget;
}

// Gives a text block the content of a received text action, once its page is shown.
class TextExecutor : public WidgetExecutor {
protected:
    // A text block on another widget is replaced in that widget's model, and its view follows
    // while that widget is shown alone; an action without a text widget changes nothing and
    // still finishes.
    bool apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page) override;

private:
    // The shown text view of a block on the page takes the received bounds and content; the
    // page's model keeps its own widget object, which the view updates.
    static void showOnPage(DataModel::TextWidget& text);
    // The view of a block on the widget shown alone is bound to the received block, which
    // replaced the old one in the widget's model; the view keeps its place.
    static void showOnStandaloneWidget(const std::shared_ptr<DataModel::TextWidget>& text);
    static void showText(VLRender::View::TextView& view, DataModel::TextWidget& text);
};

}  // namespace VLCore
