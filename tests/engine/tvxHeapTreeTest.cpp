/*
 * Tests TtvxHeap, which hands out fixed-size blocks carved from large chunks, and TtvxTree, whose
 * nodes hang under a root with parent and two-way sibling links. The heap tests check the chunk
 * size derived from the block size and that an oversize request opens a chunk of exactly its size,
 * which then stays the chunk size. They also check that consecutive blocks are adjacent and that a
 * full chunk opens a new one. The tree tests check pre-order search by data, sibling insertion,
 * Clear and a very deep chain.
 */
#include "engine/tvxHeap.h"
#include "engine/tvxTree.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TtvxHeap, ChunkSizesFollowTheBaseSize)
{
    // For bases of 1000 and up the chunk is 1024 blocks (1000·1024, 1024·1024, 2048·1024); a base
    // of 0 still gets a 1,048,576-byte chunk.
    const struct { quint32 base; quint32 chunk; } cases[] = {
        {0, 1048576}, {12, 1044480}, {1000, 1024000}, {1024, 1048576}, {2048, 2097152},
    };
    for (const auto &c : cases) {
        TtvxHeap heap(c.base);
        EXPECT_EQ(heap.ChunkSize(), c.chunk) << c.base;
        EXPECT_EQ(heap.ChunkCount(), 1);
    }
}

TEST(TtvxHeap, ABigBlockRaisesTheChunkSizeForGood)
{
    // The 12-byte chunk of 1,044,480 bytes cannot hold 2,000,000, so a second chunk of exactly
    // that size opens. It is then full, so the next 12-byte request opens a third chunk, also of
    // 2,000,000 bytes.
    TtvxHeap heap(12);
    heap.GetMem(100);
    void *big = heap.GetMem(2000000);
    EXPECT_EQ(heap.ChunkCount(), 2);
    EXPECT_EQ(heap.ChunkSizeAt(1), 2000000u);
    std::memset(big, 0xAB, 2000000); // the whole block is usable
    heap.GetMem(12);
    EXPECT_EQ(heap.ChunkCount(), 3);
    EXPECT_EQ(heap.ChunkSizeAt(2), 2000000u);
}

TEST(TtvxHeap, BlocksFollowEachOtherAndAllocMemZeroes)
{
    // Blocks are handed out back to back, so b sits 12 bytes after a; AllocMem must return zeroes
    // even right after b was filled with 0xFF.
    TtvxHeap heap(12);
    auto *a = static_cast<unsigned char *>(heap.GetMem());
    auto *b = static_cast<unsigned char *>(heap.GetMem());
    EXPECT_EQ(b - a, 12);
    std::memset(b, 0xFF, 12);
    auto *c = static_cast<unsigned char *>(heap.AllocMem());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c[i], 0);
    // Filling the chunk exactly, then one more block, opens a second chunk.
    TtvxHeap exact(12);
    // 1,044,480 / 12 = 87,040 blocks fill the first chunk exactly, so only the 87,041st opens a
    // second.
    for (int i = 0; i < 1044480 / 12; ++i)
        exact.GetMem();
    EXPECT_EQ(exact.ChunkCount(), 1);
    exact.GetMem();
    EXPECT_EQ(exact.ChunkCount(), 2);
}

TEST(TtvxTree, FindByDataSearchesNodeThenChildrenThenSiblings)
{
    // Search checks a node, then its children, then its siblings, so c is found at n111 under n1
    // before the later top-level n2.
    TtvxTree tree;
    int a, b, c, d;
    PtvxTreeNode n1 = tree.AddChild(nullptr);
    n1->Data = &a;
    PtvxTreeNode n11 = tree.AddChild(n1);
    n11->Data = &b;
    PtvxTreeNode n111 = tree.AddChild(n11);
    n111->Data = &c;
    PtvxTreeNode n2 = tree.AddChild(nullptr);
    n2->Data = &c; // also c, but later in pre-order
    PtvxTreeNode n21 = tree.AddChild(n2);
    n21->Data = &d;

    EXPECT_EQ(tree.First(), n1);
    EXPECT_EQ(tree.FindByData(&a), n1);
    EXPECT_EQ(tree.FindByData(&c), n111);
    EXPECT_EQ(tree.FindByData(&d), n21);
    EXPECT_EQ(tree.FindByData(nullptr), nullptr);

    // The empty node the views put before the first top-level node.
    PtvxTreeNode empty = tree.InsertNode(tree.First(), true);
    // With true the new node goes before the given one: it becomes First, links both ways with n1,
    // and its null Data makes it the match for FindByData(nullptr).
    EXPECT_EQ(tree.First(), empty);
    EXPECT_EQ(empty->NextSibling, n1);
    EXPECT_EQ(n1->PrevSibling, empty);
    EXPECT_EQ(tree.FindByData(nullptr), empty);

    // With false the node goes after n2 as the root's last child, and its Tag starts at 0.
    PtvxTreeNode after = tree.InsertNode(n2, false);
    EXPECT_EQ(tree.Root()->LastChild, after);
    EXPECT_EQ(after->Parent, tree.Root());
    EXPECT_EQ(after->Tag, 0);

    // Clear removes every node but leaves the tree ready for new ones.
    tree.Clear();
    EXPECT_EQ(tree.First(), nullptr);
    EXPECT_EQ(tree.FindByData(&a), nullptr);
    tree.AddChild(nullptr); // still usable after Clear
}

TEST(TtvxTree, DeepTreesClearWithoutRecursion)
{
    // Builds a chain 200,000 deep; finding the deepest node and destroying the tree at scope end
    // must not exhaust the call stack.
    TtvxTree tree;
    PtvxTreeNode n = nullptr;
    for (int i = 0; i < 200000; ++i)
        n = tree.AddChild(n);
    int x;
    n->Data = &x;
    EXPECT_EQ(tree.FindByData(&x), n);
}
