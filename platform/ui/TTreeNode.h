#pragma once
// TTreeNode and TTreeNodes: the items of a tree view. A node holds its text,
// images, expanded state and an untyped Data pointer; its children form an
// intrusive doubly linked list, so adding, moving and deleting a node costs
// the same however many siblings it has. Nodes are made only by the tree
// view's CreateNode, so a subclass of the view decides their class.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdi/Geometry.h"

namespace kv {

class TCustomTreeView;
class TTreeNodes;
class TTreeNode;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

// Negative when the first node goes first.
using TTreeNodeCompare = std::function<int(TTreeNode* Node1, TTreeNode* Node2)>;

class TTreeNode {
public:
    explicit TTreeNode(TTreeNodes* Owner);
    // Deletes the children, then leaves the tree; the view is told first.
    virtual ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    TTreeNodes* Owner() const { return m_owner; }
    TCustomTreeView* TreeView() const;

    const std::string& Text() const { return m_text; }
    void SetText(const std::string& Value);
    // Not owned; whatever the user of the view attaches.
    void* Data() const { return m_data; }
    void SetData(void* Value) { m_data = Value; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int Value);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int Value);

    bool Expanded() const { return m_expanded; }
    // Goes through the view's expanding and collapsing notifications; a
    // node without children stays collapsed.
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);

    TTreeNode* Parent() const { return m_parent; }
    TTreeNode* GetFirstChild() const { return m_firstChild; }
    TTreeNode* GetLastChild() const { return m_lastChild; }
    TTreeNode* GetNextSibling() const { return m_next; }
    TTreeNode* GetPrevSibling() const { return m_prev; }
    int Count() const { return m_count; }
    bool HasChildren() const { return m_firstChild != nullptr; }
    // The child at Index; nil outside 0..Count-1.
    TTreeNode* Item(int Index) const;
    // The position among the siblings.
    int Index() const;
    int Level() const;
    // The position in a depth-first walk of the whole tree.
    int AbsoluteIndex() const;
    // Every ancestor is expanded.
    bool IsVisible() const;
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    // Depth first, whatever is expanded.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    bool HasAsParent(const TTreeNode* Node) const;

    // Moving a node into its own subtree does nothing.
    void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
    void DeleteChildren();
    void Delete();
    // Orders the children by Compare (stable); Recurse sorts every level below too.
    void CustomSort(const TTreeNodeCompare& Compare, bool Recurse = false);

    // The row of the node (TextOnly: the label only) in the view's client
    // coordinates; empty while the node is not visible.
    TRect DisplayRect(bool TextOnly) const;
    // Starts editing the label; false when refused.
    bool EditText();
    void EndEdit(bool Cancel);

    bool Selected() const;
    void SetSelected(bool Value);
    bool Deleting() const { return m_deleting; }

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;

    void Unlink();
    void LinkAfter(TTreeNode* Parent, TTreeNode* Previous);
    TTreeNode* LastVisibleDescendant() const;

    TTreeNodes* m_owner;          // not owned
    TTreeNode* m_parent{nullptr}; // the links: not owned here, the parent deletes its children
    TTreeNode* m_firstChild{nullptr};
    TTreeNode* m_lastChild{nullptr};
    TTreeNode* m_prev{nullptr};
    TTreeNode* m_next{nullptr};
    void* m_data{nullptr};
    std::string m_text;
    int32_t m_imageIndex{-1};
    int32_t m_selectedIndex{-1};
    int32_t m_count{0};
    // The row among the visible nodes, as the view last counted them.
    int32_t m_row{-1};
    // The label's width in pixels as last measured; -1 when unknown.
    int32_t m_textWidth{-1};
    bool m_expanded{false};
    bool m_deleting{false};
};

class TTreeNodes {
public:
    explicit TTreeNodes(TCustomTreeView* Owner) : m_owner(Owner) {}
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    TCustomTreeView* Owner() const { return m_owner; }
    int Count() const { return m_count; }
    TTreeNode* GetFirstNode() const { return m_firstRoot; }
    TTreeNode* GetLastRoot() const { return m_lastRoot; }
    // The node at AbsoluteIndex; nil outside the range.
    TTreeNode* Item(int Index) const;

    // A new last child of Parent (nil: a new last root).
    TTreeNode* AddChild(TTreeNode* Parent, const std::string& S) {
        return AddChildObject(Parent, S, nullptr);
    }
    TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Data);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& S);
    // A new last sibling of Sibling (nil: a new last root).
    TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
    // A new node just before Sibling (nil: a new last root).
    TTreeNode* Insert(TTreeNode* Sibling, const std::string& S) { return InsertObject(Sibling, S, nullptr); }
    TTreeNode* InsertObject(TTreeNode* Sibling, const std::string& S, void* Data);
    void Delete(TTreeNode* Node);
    void Clear();

    // Nested; the view repaints and recounts once the outermost ends.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }
    // How many outermost brackets were opened so far.
    int UpdatesBegun() const { return m_updatesBegun; }

private:
    friend class TTreeNode;
    friend class TCustomTreeView;

    TTreeNode* NewNode(TTreeNode* Parent, TTreeNode* Previous, const std::string& S, void* Data);

    TCustomTreeView* m_owner; // not owned: the view owns its nodes
    TTreeNode* m_firstRoot{nullptr};
    TTreeNode* m_lastRoot{nullptr};
    int m_count{0};
    int m_updateCount{0};
    int m_updatesBegun{0};
};

} // namespace kv
