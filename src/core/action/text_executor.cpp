#include "core/action/text_executor.h"

#include "core/action/text_action.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"

namespace VLCore {

bool TextExecutor::apply(WidgetAction& action, const std::shared_ptr<DataModel::Page>& page) {
    const auto text = static_cast<TextAction&>(action).getTextWidget();
    if (!text) return true;
    text->setParentId(action.getTargetId());
    if (text->getParentId() == page->getId()) return true;
    if (const auto parent = page->findChild(text->getParentId())) {
        parent->removeChild(text->getId());
        parent->addChild(text);
    }
    return true;
}

}  // namespace VLCore
