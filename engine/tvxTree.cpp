/*
 * Keeps a general tree whose nodes link to their parent, first and last child and both siblings,
 * all under a hidden root owned by the tree, so top-level nodes are the root's children. AddChild
 * and InsertNode allocate nodes and splice them into these links, FindByData walks them in
 * pre-order, and Clear, which the destructor also runs, frees every node below the root without
 * recursion.
 */
#include "engine/tvxTree.h"

TtvxTree::TtvxTree() : FRoot(std::make_unique<TtvxTreeNode>()) {}

TtvxTree::~TtvxTree()
{
    Clear();
}

PtvxTreeNode TtvxTree::AddChild(PtvxTreeNode AParent)
{
    PtvxTreeNode parent = AParent ? AParent : FRoot.get();
    // The new node has no children and becomes the parent's last child; for a parent without
    // children it is also made the first child.
    auto *node = new TtvxTreeNode;
    node->Parent = parent;
    node->PrevSibling = parent->LastChild;
    if (parent->LastChild)
        parent->LastChild->NextSibling = node;
    else
        parent->FirstChild = node;
    parent->LastChild = node;
    return node;
}

PtvxTreeNode TtvxTree::InsertNode(PtvxTreeNode ANode, bool ABefore)
{
    if (!ANode)
        return AddChild(nullptr);
    auto *node = new TtvxTreeNode;
    PtvxTreeNode parent = ANode->Parent;
    node->Parent = parent;
    if (ABefore) {
        node->NextSibling = ANode;
        node->PrevSibling = ANode->PrevSibling;
        if (ANode->PrevSibling)
            ANode->PrevSibling->NextSibling = node;
        else if (parent)
            parent->FirstChild = node;
        ANode->PrevSibling = node;
    } else {
        node->PrevSibling = ANode;
        node->NextSibling = ANode->NextSibling;
        if (ANode->NextSibling)
            ANode->NextSibling->PrevSibling = node;
        else if (parent)
            parent->LastChild = node;
        ANode->NextSibling = node;
    }
    return node;
}

PtvxTreeNode TtvxTree::FindByData(const void *AData) const
{
    PtvxTreeNode node = FRoot->FirstChild;
    while (node) {
        if (node->Data == AData)
            return node;
        if (node->FirstChild) {
            node = node->FirstChild;
            continue;
        }
        // Climb until a following sibling exists.
        while (node && node != FRoot.get() && !node->NextSibling)
            node = node->Parent;
        node = (node && node != FRoot.get()) ? node->NextSibling : nullptr;
    }
    return nullptr;
}

void TtvxTree::Clear()
{
    // Post-order without recursion: children before their node.
    PtvxTreeNode node = FRoot->FirstChild;
    while (node) {
        if (node->FirstChild) {
            node = node->FirstChild;
            continue;
        }
        PtvxTreeNode next = node->NextSibling;
        PtvxTreeNode parent = node->Parent;
        if (parent && parent != FRoot.get())
            parent->FirstChild = next;
        delete node;
        // With no sibling left, the walk returns to the parent, whose children are all freed: its
        // FirstChild is cleared so it is deleted as a leaf next. The root itself is never deleted.
        node = next ? next : (parent != FRoot.get() ? parent : nullptr);
        if (node == parent && parent)
            node->FirstChild = nullptr;
    }
    FRoot->FirstChild = nullptr;
    FRoot->LastChild = nullptr;
}
