#pragma once

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

#include <optional>
#include <vector>

namespace mardusk::velorin::widget {

// A row of buttons and labels that holds at any width. With the room of its natural width or
// more it lays out as a plain row. With less it narrows its spacing, down to kMinimumSpacing;
// with less still it keeps the buttons that fit, in order, and moves the rest out of sight
// behind an overflow button at its end, whose menu clicks them (labels go first, so that the
// buttons stay). Whether a widget shows stays its owner's: only visible widgets are laid out.
class FittingRow : public QHBoxLayout {
    Q_OBJECT
public:
    static constexpr int kMinimumSpacing = 4;
    static constexpr int kOverflowSide = 24;

    FittingRow();

    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    // The narrowest the row lays out without holding anything back.
    int compact_width() const;

    // The widgets behind the overflow button, in row order; empty while everything fits, and
    // the overflow button then waits out of sight.
    const std::vector<QWidget*>& overflowed() const { return m_overflowed; }
    QToolButton* overflow_button() const { return m_more; }

private:
    void place(const QRect& rect);
    std::vector<QLayoutItem*> shown_items() const;
    // Lays the items out left to right; returns where the next would go.
    int place_in_order(const QRect& area, const std::vector<QLayoutItem*>& kept, int spacing);
    void show_overflow(bool any, const QRect& at);
    void fill_menu();

    std::vector<QWidget*> m_overflowed;
    QPointer<QToolButton> m_more;
    bool m_placing = false;
    std::optional<QRect> m_pending;
};

// The row of a bar's groups (command bars) that holds at any width: with less room than the
// groups' natural widths it lays them side by side in order, each narrowed alike, and each group
// fits its own buttons into its share.
class FittingGroups : public QHBoxLayout {
public:
    using QHBoxLayout::QHBoxLayout;

    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
};

}  // namespace mardusk::velorin::widget
