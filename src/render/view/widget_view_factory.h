#pragma once

#include <memory>

namespace VLRender {

class Context;

namespace View {

class WidgetView;

// The unbound view a page view shows for a widget of that model type among its own subviews;
// empty for types that have none there (live video lives in the video container).
std::shared_ptr<WidgetView> makePageWidgetView(int modelType, std::shared_ptr<Context> context);

}  // namespace View
}  // namespace VLRender
