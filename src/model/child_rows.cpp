/*
 * Keeps an ordered, owned list of children in blocks, with the first row of each block in
 * m_starts. A row is found by binary search over the starts, and a node's row comes back through
 * the block pointer the node carries. Insertion and removal change one block, shift the starts
 * after it, then split or merge to bound the block sizes. Code that moves items between blocks
 * must leave starts, block indexes and the nodes' block pointers in agreement.
 */
#include "model/child_rows.h"

#include "model/treeitem.h"

#include <algorithm>
#include <iterator>

namespace mardusk::velorin::model {

struct child_rows::block {
    std::vector<std::unique_ptr<treeitem>> items;
    // Its place among the blocks.
    int index;
    // Lets row_of tell this list's nodes from those under another parent.
    const child_rows* owner;
};

child_rows::child_rows() = default;

// Defined here, where block and treeitem are complete types, as destroying the unique_ptrs
// requires.
child_rows::~child_rows() = default;

// Picks the last block whose start is not above the row: with starts 0, 256 and 400, rows 256 and
// 399 both give block 1. A row equal to size() gives the last block, which makes appending work.
// Without blocks the result is -1, so callers check the range or add a block first.
int child_rows::block_at(int row) const {
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    return static_cast<int>(after - m_starts.begin()) - 1;
}

treeitem* child_rows::at(int row) const {
    if (row < 0 || row >= m_size) return nullptr;
    const int index = block_at(row);
    return m_blocks[static_cast<size_t>(index)]
        ->items[static_cast<size_t>(row - m_starts[static_cast<size_t>(index)])]
        .get();
}

int child_rows::row_of(const treeitem* node) const {
    const block* holder = node->m_block;
    if (!holder || holder->owner != this) return -1;
    // A scan of one block's pointers: a slot kept in each item would have every insert or removal
    // write to the siblings after it, scattered over memory in a large outline.
    const auto found =
        std::find_if(holder->items.begin(), holder->items.end(),
                     [node](const std::unique_ptr<treeitem>& item) { return item.get() == node; });
    // In a block that starts at row 256, the fifth item is row 260.
    return m_starts[static_cast<size_t>(holder->index)] +
           static_cast<int>(found - holder->items.begin());
}

void child_rows::place(int index, int slot, int count) {
    block* holder = m_blocks[static_cast<size_t>(index)].get();
    for (int at = slot; at < slot + count; ++at)
        holder->items[static_cast<size_t>(at)]->m_block = holder;
}

void child_rows::insert(int row, std::unique_ptr<treeitem> node) {
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<block>(block{{}, 0, this}));
        m_starts.push_back(0);
    }
    const int index = block_at(row);
    block& holder = *m_blocks[static_cast<size_t>(index)];
    const int slot = row - m_starts[static_cast<size_t>(index)];
    holder.items.insert(holder.items.begin() + slot, std::move(node));
    place(index, slot, 1);
    for (size_t later = static_cast<size_t>(index) + 1; later < m_starts.size(); ++later)
        ++m_starts[later];
    ++m_size;
    if (static_cast<int>(holder.items.size()) >= 2 * kBlock) split(index);
}

std::unique_ptr<treeitem> child_rows::take(int row) {
    if (row < 0 || row >= m_size) return nullptr;
    const int index = block_at(row);
    block& holder = *m_blocks[static_cast<size_t>(index)];
    const int slot = row - m_starts[static_cast<size_t>(index)];
    std::unique_ptr<treeitem> node = std::move(holder.items[static_cast<size_t>(slot)]);
    holder.items.erase(holder.items.begin() + slot);
    node->m_block = nullptr;
    for (size_t later = static_cast<size_t>(index) + 1; later < m_starts.size(); ++later)
        --m_starts[later];
    --m_size;
    // Comes last, since it may destroy the block that holder refers to.
    shrink(index);
    return node;
}

void child_rows::split(int index) {
    block& full = *m_blocks[static_cast<size_t>(index)];
    auto second = std::make_unique<block>(block{{}, index + 1, this});
    const auto half = full.items.begin() + static_cast<long>(full.items.size() / 2);
    second->items.assign(std::make_move_iterator(half), std::make_move_iterator(full.items.end()));
    full.items.erase(half, full.items.end());
    // Computed after the erase, so the size added is that of the first half alone.
    const int start = m_starts[static_cast<size_t>(index)] + static_cast<int>(full.items.size());
    m_blocks.insert(m_blocks.begin() + index + 1, std::move(second));
    m_starts.insert(m_starts.begin() + index + 1, start);
    for (size_t later = static_cast<size_t>(index) + 1; later < m_blocks.size(); ++later)
        m_blocks[later]->index = static_cast<int>(later);
    // Until this call the moved items still point at the first block.
    place(index + 1, 0, static_cast<int>(m_blocks[static_cast<size_t>(index) + 1]->items.size()));
}

void child_rows::shrink(int index) {
    const auto size_of = [&](int at) {
        return static_cast<int>(m_blocks[static_cast<size_t>(at)]->items.size());
    };
    if (size_of(index) == 0) return erase_block(index);
    // Into the one before it, else the one after it into it.
    int into = -1;
    // A split at 512 items leaves two blocks of 256, whose sum is far over this limit, so removals
    // just after a split do not merge them back.
    if (index > 0 && size_of(index - 1) + size_of(index) <= kBlock)
        into = index - 1;
    else if (index + 1 < static_cast<int>(m_blocks.size()) &&
             size_of(index) + size_of(index + 1) <= kBlock)
        into = index;
    if (into < 0) return;
    block& kept = *m_blocks[static_cast<size_t>(into)];
    block& merged = *m_blocks[static_cast<size_t>(into) + 1];
    const int first = static_cast<int>(kept.items.size());
    std::move(merged.items.begin(), merged.items.end(), std::back_inserter(kept.items));
    merged.items.clear();
    place(into, first, static_cast<int>(kept.items.size()) - first);
    erase_block(into + 1);
}

void child_rows::erase_block(int index) {
    // The other starts stay right: the block is empty by now, its items taken or moved into the
    // block before it.
    m_blocks.erase(m_blocks.begin() + index);
    m_starts.erase(m_starts.begin() + index);
    for (size_t later = static_cast<size_t>(index); later < m_blocks.size(); ++later)
        m_blocks[later]->index = static_cast<int>(later);
}

}  // namespace mardusk::velorin::model
