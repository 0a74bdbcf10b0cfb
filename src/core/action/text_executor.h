#pragma once

#include "core/action/widget_executor.h"

namespace VLCore {

// Gives a text block the content of a received text action, once its page is shown.
class TextExecutor : public WidgetExecutor {
protected:
    // A text block on another widget is replaced in that widget's model; an action without a
    // text widget changes nothing and still finishes.
    bool apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page) override;
};

}  // namespace VLCore
