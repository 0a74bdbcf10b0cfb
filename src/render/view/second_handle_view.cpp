/*
 * Builds and places a column of action buttons for one selected widget. The widget kind, and for a
 * document its page count, choose a row of button kinds; buildButtons makes a button for each and
 * files it under its kind, and setBounds works out the row again to place them. buildButtons comes
 * first, since setBounds moves just the buttons that exist.
 */
#include "render/view/second_handle_view.h"

#include "render/view/office_view.h"
#include "render/view/view_picture.h"
#include "render/view/widget_view.h"

#include <algorithm>

namespace VLRender::View {

SecondHandleView::SecondHandleView(std::shared_ptr<Context> context, int widgetKind)
    : BaseView(std::move(context)), m_widgetKind(widgetKind) {
    m_touchEnabled = true;
    m_background = addPictureElement(*this, "pop.png");
}

SecondHandleView::~SecondHandleView() = default;

std::vector<int> SecondHandleView::rowOf(int widgetKind, int pageCount) {
    switch (widgetKind) {
        case kWidgetOffice:
            // Page buttons are left out for a single page, and also for an empty or unknown count
            // (0 or -1).
            if (pageCount <= 1)
                return {kButtonStandalone, kButtonDelete, kButtonScaleUp, kButtonScaleDown,
                        kButtonSave};
            return {kButtonStandalone, kButtonPreviousPage, kButtonNextPage, kButtonDelete,
                    kButtonScaleUp,    kButtonScaleDown,    kButtonSave};
        case kWidgetImage:
            return {kButtonStandalone, kButtonDelete, kButtonScaleUp, kButtonScaleDown,
                    kButtonSave};
        case kWidgetVideo:
            return {kButtonStandalone, kButtonScaleUp, kButtonScaleDown};
        case kWidgetText:
            return {kButtonFontLarger, kButtonFontSmaller, kButtonEdit, kButtonDelete,
                    kButtonReset};
        default:
            return {};
    }
}

// Answers -1 when the target is no document view, which buildButtons tells apart from a document
// with no pages.
int SecondHandleView::pageCount() const {
    const auto office = std::dynamic_pointer_cast<OfficeView>(m_target);
    return office ? office->getMenuInfo().pageCount : -1;
}

std::shared_ptr<WidgetHandleButton> SecondHandleView::getButton(int buttonKind) const {
    return buttonKind >= 0 && buttonKind < kButtonKindCount ? m_buttons[buttonKind] : nullptr;
}

void SecondHandleView::buildButtons(std::shared_ptr<BaseView> selection) {
    m_target = std::move(selection);
    // A document row needs a document view to count the pages of.
    const int pages = pageCount();
    // The target is already stored here, so getTarget answers even when the pop-up stays empty.
    if (m_widgetKind == kWidgetOffice && pages < 0) return;
    const std::vector<int> row = rowOf(m_widgetKind, pages);
    if (row.empty()) return;
    const VLCore::Rect r = getBounds();
    for (size_t i = 0; i < row.size(); ++i) {
        auto button = std::make_shared<WidgetHandleButton>(
            m_context, m_widgetKind, WidgetHandleButton::pictureOf(row[i]), m_target, row[i]);
        // The third button (i = 2) starts 20 + 100 * 2 = 220 below the top; a row of five makes
        // the pop-up 520 high.
        button->setBounds(VLCore::Rect(r.x() + kButtonInset,
                                       r.y() + kFirstButtonTop + kButtonPitch * float(i),
                                       WidgetHandleButton::kSize, WidgetHandleButton::kSize));
        m_buttons[row[i]] = button;
        addSubview(button);
    }
    // Stored without placing the buttons again: that happens with the first frame.
    BaseView::setBounds(
        VLCore::Rect(r.x(), r.y(), r.width(), kFirstButtonTop + kButtonPitch * float(row.size())));
}

void SecondHandleView::setBounds(const VLCore::Rect& bounds) {
    BaseView::setBounds(bounds);
    const std::vector<int> row = rowOf(m_widgetKind, pageCount());
    for (size_t i = 0; i < row.size(); ++i) {
        const auto& button = m_buttons[row[i]];
        // The page count may have changed since the buttons were made. A kind without a button is
        // skipped but keeps its slot: if a document grows from one page to three, delete moves
        // from slot 1 to slot 3, from 120 to 320.
        if (!button) continue;
        // By its slot the text row's delete button would start at 320; it is put at 340 instead.
        const float top = m_widgetKind == kWidgetText && row[i] == kButtonDelete
                              ? kTextDeleteTop
                              : kFirstButtonTop + kButtonPitch * float(i);
        button->setBounds(VLCore::Rect(bounds.x() + kButtonInset, bounds.y() + top,
                                       WidgetHandleButton::kSize, WidgetHandleButton::kSize));
    }
}

}  // namespace VLRender::View
