#pragma once

#include <memory>
#include <vector>

namespace mardusk::velorin::model {

class treeitem;

// A topic's children in their order, owned. Outlines of a hundred thousand topics under one
// parent take notices one by one at any row: the children are kept in blocks of a few hundred,
// so that a child's row, the child at a row, and a topic put or taken anywhere cost the same
// whatever the number of siblings.
class child_rows {
public:
    // A block that grows to twice this splits in two; neighbours that fit in it together merge.
    static constexpr int kBlock = 256;
    struct block;

    child_rows();
    ~child_rows();
    child_rows(const child_rows&) = delete;
    child_rows& operator=(const child_rows&) = delete;

    int size() const { return m_size; }
    // Null outside 0 to size() - 1.
    treeitem* at(int row) const;
    // -1 for a node these do not hold.
    int row_of(const treeitem* node) const;
    // Positions 0 to size().
    void insert(int row, std::unique_ptr<treeitem> node);
    std::unique_ptr<treeitem> take(int row);

private:
    // The block that holds the row, or that an append goes to.
    int block_at(int row) const;
    // The block written into the `count` items from `slot` on, which came into it.
    void place(int index, int slot, int count);
    void split(int index);
    // Merges the block with a neighbour where both fit in one; drops it when it is empty.
    void shrink(int index);
    void erase_block(int index);

    std::vector<std::unique_ptr<block>> m_blocks;
    // The row of each block's first child.
    std::vector<int> m_starts;
    int m_size = 0;
};

}  // namespace mardusk::velorin::model
