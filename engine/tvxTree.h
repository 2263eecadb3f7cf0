#pragma once

#include <QtGlobal>

#include <memory>

struct TtvxTreeNode;
using PtvxTreeNode = TtvxTreeNode *;

struct TtvxTreeNode {
    PtvxTreeNode Parent = nullptr;
    PtvxTreeNode FirstChild = nullptr;
    PtvxTreeNode LastChild = nullptr;
    PtvxTreeNode NextSibling = nullptr;
    PtvxTreeNode PrevSibling = nullptr;
    void *Data = nullptr; // owned by the caller, never freed by the tree
    qint32 Tag = 0;
};

// A general tree under a hidden root node.
class TtvxTree {
public:
    TtvxTree();
    ~TtvxTree();
    TtvxTree(const TtvxTree &) = delete;
    TtvxTree &operator=(const TtvxTree &) = delete;

    // Appends a node as the last child of AParent (of the hidden root for nullptr).
    PtvxTreeNode AddChild(PtvxTreeNode AParent);
    // A new sibling directly before or after ANode; without ANode, a new last top-level node.
    PtvxTreeNode InsertNode(PtvxTreeNode ANode, bool ABefore);
    // Pre-order search from the first top-level node.
    PtvxTreeNode FindByData(const void *AData) const;
    void Clear();

    PtvxTreeNode Root() const { return FRoot.get(); }
    PtvxTreeNode First() const { return FRoot->FirstChild; }

private:
    std::unique_ptr<TtvxTreeNode> FRoot; // the hidden root
};
