/*
 * Maps a widget's model type to a new view: an image widget gets an ImageView, any other type a
 * null pointer, so callers must check the result.
 */
#include "render/view/widget_view_factory.h"

#include "core/datamodel/base_model.h"
#include "render/view/image_view.h"

namespace VLRender::View {

std::shared_ptr<WidgetView> makePageWidgetView(int modelType, std::shared_ptr<Context> context) {
    switch (modelType) {
        case VLCore::DataModel::kModelImageWidget:
            return std::make_shared<ImageView>(std::move(context));
        default:
            return nullptr;
    }
}

}  // namespace VLRender::View
