#include "render/view/widget_view_factory.h"

#include "core/datamodel/base_model.h"
#include "render/view/image_view.h"
#include "render/view/office_view.h"
#include "render/view/text_view.h"

namespace VLRender::View {

std::shared_ptr<WidgetView> makePageWidgetView(int modelType, std::shared_ptr<Context> context) {
    switch (modelType) {
        case VLCore::DataModel::kModelImageWidget:
            return std::make_shared<ImageView>(std::move(context));
        case VLCore::DataModel::kModelOfficeWidget:
            return std::make_shared<OfficeView>(std::move(context));
        case VLCore::DataModel::kModelTextWidget:
            return std::make_shared<TextView>(std::move(context));
        default:
            return nullptr;
    }
}

}  // namespace VLRender::View
