#include "widget/fitting_row.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <numeric>

namespace mardusk::velorin::widget {

namespace {

// Where a widget behind the overflow button waits: outside its bar, so it is never drawn.
constexpr int kOutOfSight = -10000;
// Between a narrowed bar's groups: 16 pixels, less on a bar under 640 pixels.
constexpr int kGroupGap = 16;
constexpr int kGapsPerWidth = 40;

int total_width(const std::vector<QLayoutItem*>& items, int spacing) {
    int width = 0;
    for (QLayoutItem* item : items) width += item->sizeHint().width();
    return items.empty() ? 0 : width + spacing * static_cast<int>(items.size() - 1);
}

bool is_button(QLayoutItem* item) {
    return qobject_cast<QAbstractButton*>(item->widget()) != nullptr;
}

}  // namespace

FittingRow::FittingRow() = default;

std::vector<QLayoutItem*> FittingRow::shown_items() const {
    std::vector<QLayoutItem*> items;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        if (item->widget() && !item->isEmpty()) items.push_back(item);
    }
    return items;
}

int FittingRow::compact_width() const {
    return total_width(shown_items(), kMinimumSpacing) + contentsMargins().left() +
           contentsMargins().right();
}

QSize FittingRow::minimumSize() const {
    const QSize natural = QHBoxLayout::minimumSize();
    return {std::min(natural.width(), kOverflowSide), natural.height()};
}

void FittingRow::setGeometry(const QRect& rect) {
    // Moving the widgets can lay the bar out again from inside this call: the newest rectangle
    // is placed last, after the one in hand.
    m_pending = rect;
    if (m_placing) return;
    m_placing = true;
    while (m_pending) {
        const QRect next = *m_pending;
        m_pending.reset();
        place(next);
    }
    m_placing = false;
}

void FittingRow::place(const QRect& rect) {
    const std::vector<QLayoutItem*> items = shown_items();
    const QRect area = rect.marginsRemoved(contentsMargins());
    if (area.width() >= total_width(items, spacing())) {
        QHBoxLayout::setGeometry(rect);
        show_overflow(false, area);
        return;
    }
    QLayout::setGeometry(rect);
    const int count = static_cast<int>(items.size());
    if (count < 2 || total_width(items, kMinimumSpacing) <= area.width()) {
        const int widths = total_width(items, 0);
        const int gap =
            count < 2 ? 0 : std::max(kMinimumSpacing, (area.width() - widths) / (count - 1));
        place_in_order(area, items, std::min(gap, spacing()));
        show_overflow(false, area);
        return;
    }
    std::vector<QLayoutItem*> kept = items;
    const int room = area.width() - kOverflowSide - kMinimumSpacing;
    const auto fits = [&] { return total_width(kept, kMinimumSpacing) <= room; };
    for (auto it = kept.end(); it != kept.begin() && !fits();) {
        --it;
        if (!is_button(*it)) it = kept.erase(it);
    }
    while (!kept.empty() && !fits()) kept.pop_back();
    m_overflowed.clear();
    for (QLayoutItem* item : items) {
        if (std::find(kept.begin(), kept.end(), item) != kept.end()) continue;
        m_overflowed.push_back(item->widget());
        item->widget()->move(kOutOfSight, area.y());
    }
    const int end = place_in_order(area, kept, kMinimumSpacing);
    show_overflow(true, QRect(end, area.y(), kOverflowSide, area.height()));
}

int FittingRow::place_in_order(const QRect& area, const std::vector<QLayoutItem*>& kept,
                               int spacing) {
    // Centred like the plain row; with buttons held back, from the left, the overflow button
    // following them.
    const int free = area.width() - total_width(kept, spacing);
    int x = area.left() + (kept.size() == shown_items().size() ? std::max(0, free / 2) : 0);
    for (QLayoutItem* item : kept) {
        const int width = item->sizeHint().width();
        item->setGeometry(QRect(x, area.y(), width, area.height()));
        x += width + spacing;
    }
    return x;
}

void FittingRow::show_overflow(bool any, const QRect& at) {
    if (!any) m_overflowed.clear();
    if (!any && !m_more) return;
    if (!m_more) {
        // Shown once and then only moved: changing a child's visibility while the layout places
        // it would lay the bar out again.
        m_more = new QToolButton(parentWidget());
        m_more->setToolTip(QStringLiteral("更多"));
        m_more->setPopupMode(QToolButton::InstantPopup);
        m_more->setStyleSheet(QStringLiteral(
            "QToolButton{border:none;background-color:rgba(0,0,0,0);"
            "border-image:url(:/assets/tool_more.png);}"
            "QToolButton:hover,QToolButton:pressed{border-image:url(:/assets/tool_more_blue.png);}"
            "QToolButton::menu-indicator{image:none;}"));
        auto* menu = new QMenu(m_more);
        connect(menu, &QMenu::aboutToShow, this, &FittingRow::fill_menu);
        m_more->setMenu(menu);
        m_more->show();
    }
    // Moved, not given a geometry: a geometry far outside is brought back to the bar.
    m_more->resize(kOverflowSide, kOverflowSide);
    m_more->move(any ? at.x() : kOutOfSight, at.y() + (at.height() - kOverflowSide) / 2);
    m_more->raise();
}

void FittingRow::fill_menu() {
    QMenu* menu = m_more->menu();
    menu->clear();
    for (QWidget* widget : m_overflowed) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QPointer<QAbstractButton> target(button);
            QAction* action = menu->addAction(QIcon(button->grab()), button->toolTip());
            action->setEnabled(button->isEnabled());
            connect(action, &QAction::triggered, this, [target] {
                if (target) target->click();
            });
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            menu->addAction(label->text())->setEnabled(false);
        }
    }
}

QSize FittingGroups::minimumSize() const {
    int width = 0;
    for (int i = 0; i < count(); ++i) width += itemAt(i)->minimumSize().width();
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), QHBoxLayout::minimumSize().height()};
}

namespace {

// The narrowest a group lays out without holding buttons back.
int compact_width(QLayoutItem* group) {
    const QWidget* widget = group->widget();
    const auto* row = widget ? qobject_cast<const FittingRow*>(widget->layout()) : nullptr;
    return row ? row->compact_width() : group->minimumSize().width();
}

}  // namespace

void FittingGroups::setGeometry(const QRect& rect) {
    const QRect area = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> groups;
    std::vector<int> natural, compact;
    int stretches = 0;
    // The narrowest bar whose stretch shares give every group its natural width.
    long long plain = spacing() * std::max(0, count() - 1);
    for (int i = 0; i < count(); ++i) stretches += std::max(1, stretch(i));
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        if (item->sizeHint().width() <= 0) continue;
        groups.push_back(item);
        natural.push_back(item->sizeHint().width());
        compact.push_back(std::min(natural.back(), compact_width(item)));
        plain = std::max(
            plain, static_cast<long long>(natural.back()) * stretches / std::max(1, stretch(i)));
    }
    if (groups.empty() || area.width() >= plain) {
        QHBoxLayout::setGeometry(rect);
        return;
    }
    QLayout::setGeometry(rect);
    const int count = static_cast<int>(groups.size());
    const int naturalTotal = std::accumulate(natural.begin(), natural.end(), 0);
    if (area.width() >= naturalTotal) {
        // Every group at its natural width; the room left goes by the stretch factors, and each
        // group sits in its slot by its alignment.
        const long long extra = area.width() - naturalTotal;
        int x = area.left();
        long long naturalSoFar = 0, stretchSoFar = 0;
        for (int i = 0, group = 0; i < this->count(); ++i) {
            QLayoutItem* item = itemAt(i);
            if (group < count && groups[group] == item) naturalSoFar += natural[group++];
            stretchSoFar += std::max(1, stretch(i));
            // From running totals, so that the slots fill the bar to its last pixel.
            const int right =
                area.left() + static_cast<int>(naturalSoFar + extra * stretchSoFar / stretches);
            item->setGeometry(QRect(x, area.y(), right - x, area.height()));
            x = right;
        }
        return;
    }
    // Narrower: side by side, apart by a gap that narrows with the bar. Every group gets its
    // compact width first and the rest by what it would take beyond; with less than that,
    // shares of the compact widths, and each group holds buttons back.
    const int gap = std::min(kGroupGap, area.width() / kGapsPerWidth);
    const long long usable = std::max(0, area.width() - gap * (count - 1));
    const long long compactTotal = std::accumulate(compact.begin(), compact.end(), 0LL);
    const long long slack = naturalTotal - compactTotal;
    int x = area.left();
    for (int i = 0; i < count; ++i) {
        const long long share =
            usable >= compactTotal
                ? compact[i] +
                      (slack > 0 ? (usable - compactTotal) * (natural[i] - compact[i]) / slack : 0)
                : (compactTotal > 0 ? usable * compact[i] / compactTotal : 0);
        groups[i]->setGeometry(QRect(x, area.y(), static_cast<int>(share), area.height()));
        x += static_cast<int>(share) + gap;
    }
}

}  // namespace mardusk::velorin::widget
