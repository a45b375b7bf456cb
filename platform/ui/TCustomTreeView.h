#pragma once
// TCustomTreeView: a tree of labelled nodes with dotted lines, boxed
// expand buttons, images and one selected node, drawn by us. What happens to
// the nodes (selecting, expanding, editing, deleting, drawing an item) is
// reported to the view itself as a CN_NOTIFY notification, whose default
// handling calls the overridable CanChange/Change, CanExpand/Expand, ... and
// raises the events; a subclass may filter the notifications in WndProc.
//
// The vertical scroll position counts rows (the top item's visible row), the
// horizontal one pixels. Rows are counted lazily: a change of the nodes only
// marks the count stale.
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/ImageList.h"
#include "platform/ui/TCustomControl.h"
#include "platform/ui/TTreeNode.h"

namespace kv {

class THintWindow;
class TScrollBar;
class TTreeLabelEdit;

enum THitTest { htNowhere, htOnButton, htOnIcon, htOnIndent, htOnLabel, htOnRight, htAbove, htBelow };

enum TCustomDrawStateItem { cdsSelected, cdsFocused, cdsHot };
using TCustomDrawState = TSet<TCustomDrawStateItem>;
enum TCustomDrawStage { cdPrePaint, cdPostPaint };

using TTVChangingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = TMethod<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TMethod<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TMethod<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
using TTVCustomDrawItemEvent =
    TMethod<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawItemEvent =
    TMethod<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                 bool& PaintImages, bool& DefaultDraw)>;

class TCustomTreeView : public TCustomControl {
public:
    // The framework's reflected notification: LParam points at a TTreeViewNotify.
    static constexpr UINT CN_NOTIFY = 0xBC4E;
    // Notification codes.
    static constexpr int NM_RCLICK = -5;
    static constexpr int NM_CUSTOMDRAW = -12;
    static constexpr int TVN_SELCHANGING = -401;
    static constexpr int TVN_SELCHANGED = -402;
    static constexpr int TVN_GETDISPINFO = -403;
    static constexpr int TVN_SETDISPINFO = -404;
    static constexpr int TVN_ITEMEXPANDING = -405;
    static constexpr int TVN_ITEMEXPANDED = -406;
    static constexpr int TVN_BEGINDRAG = -407;
    static constexpr int TVN_BEGINRDRAG = -408;
    static constexpr int TVN_DELETEITEM = -409;
    static constexpr int TVN_BEGINLABELEDIT = -410;
    static constexpr int TVN_ENDLABELEDIT = -411;
    static constexpr int TVN_KEYDOWN = -412;
    static constexpr int TVN_SELCHANGINGW = -450;
    static constexpr int TVN_SELCHANGEDW = -451;
    // Expand actions.
    static constexpr UINT TVE_COLLAPSE = 1;
    static constexpr UINT TVE_EXPAND = 2;
    // Custom draw stages and answers.
    static constexpr UINT CDDS_ITEMPREPAINT = 0x10001;
    static constexpr UINT CDDS_ITEMPOSTPAINT = 0x10002;
    static constexpr LRESULT CDRF_DODEFAULT = 0;
    static constexpr LRESULT CDRF_SKIPDEFAULT = 4;
    // The window style bit that gives root nodes lines and buttons.
    static constexpr DWORD TVS_LINESATROOT = 4;

    // The scroll bars, as GetScrollInfo and SetScrollInfo take them.
    static constexpr int SB_HORZ = 0;
    static constexpr int SB_VERT = 1;
    static constexpr UINT SIF_RANGE = 1;
    static constexpr UINT SIF_PAGE = 2;
    static constexpr UINT SIF_POS = 4;
    static constexpr UINT SIF_TRACKPOS = 16;
    static constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    struct SCROLLINFO {
        UINT fMask = 0;
        int nMin = 0;
        int nMax = 0;
        UINT nPage = 0;
        int nPos = 0;
        int nTrackPos = 0;
    };
    // The scroll codes of WM_VSCROLL and WM_HSCROLL (low word of WParam).
    static constexpr int SB_LINEUP = 0;
    static constexpr int SB_LINEDOWN = 1;
    static constexpr int SB_PAGEUP = 2;
    static constexpr int SB_PAGEDOWN = 3;
    static constexpr int SB_THUMBPOSITION = 4;
    static constexpr int SB_THUMBTRACK = 5;
    static constexpr int SB_TOP = 6;
    static constexpr int SB_BOTTOM = 7;
    static constexpr int SB_ENDSCROLL = 8;

    // What a notification carries; the handler answers in the message's Result.
    struct TTreeViewNotify {
        HWND From = 0;
        int Code = 0;
        UINT Action = 0;
        TTreeNode* ItemOld = nullptr;
        TTreeNode* ItemNew = nullptr;
        TPoint PtDrag;
        // The edited label for TVN_ENDLABELEDIT; nil when the edit was cancelled.
        std::string* Text = nullptr;
        // NM_CUSTOMDRAW: the stage and the item's state.
        UINT DrawStage = 0;
        TCustomDrawState DrawState;
    };

    static constexpr int DefaultItemHeight = 18;
    static constexpr int DefaultIndent = 19;
    static constexpr int ScrollBarSize = 16;
    static constexpr int MaxLabelLength = 255;

    explicit TCustomTreeView(TComponent* AOwner);
    ~TCustomTreeView() override;

    TTreeNodes& Items() { return *m_items; }
    const TTreeNodes& Items() const { return *m_items; }

    TTreeNode* Selected() const { return m_selected; }
    // Through TVN_SELCHANGING/TVN_SELCHANGED; the same node again notifies nothing.
    void SetSelected(TTreeNode* Node);
    TTreeNode* TopItem() const;
    // Scrolls so that Node is the first row (as far as the rows allow).
    void SetTopItem(TTreeNode* Node);
    // The node whose icon or label (any part of the row but the button with
    // RowSelect) lies at a client point; nil elsewhere, also on a button.
    TTreeNode* GetNodeAt(int X, int Y);
    THitTest GetHitTestInfoAt(int X, int Y);
    // Sorts the roots, and with Recurse every level below.
    void CustomSort(const TTreeNodeCompare& Compare, bool Recurse = true);
    // The label being edited, or nil.
    bool IsEditing() const { return m_editNode != nullptr; }
    TTreeNode* EditingItem() const { return m_editNode; }
    // The editor of the label being edited, or nil.
    TTreeLabelEdit* LabelEditor() const { return m_editor; }

    // Not owned; nil draws no images.
    ImageList* Images() const { return m_images; }
    void SetImages(ImageList* Value);
    int Indent() const { return m_indent; }
    void SetIndent(int Value);
    // 18, or the image height + 2 when that is more.
    int ItemHeight() const;
    bool ShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool Value) { SetOption(m_showButtons, Value); }
    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool Value) { SetOption(m_showLines, Value); }
    bool ShowRoot() const { return m_showRoot; }
    void SetShowRoot(bool Value) { SetOption(m_showRoot, Value); }
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool Value) { SetOption(m_rowSelect, Value); }
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool Value) { SetOption(m_hideSelection, Value); }
    bool RightClickSelect() const { return m_rightClickSelect; }
    void SetRightClickSelect(bool Value) { m_rightClickSelect = Value; }
    bool AutoExpand() const { return m_autoExpand; }
    void SetAutoExpand(bool Value) { m_autoExpand = Value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value) { m_readOnly = Value; }
    // The item under the mouse is drawn hot: its label underlined, in the
    // highlight colour unless selected.
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool Value);
    // A label cut off at the right edge shows whole in a tip while the mouse
    // is on it.
    bool ToolTips() const { return m_toolTips; }
    void SetToolTips(bool Value);
    // The item under the mouse (icon or label); nil when none.
    TTreeNode* HotNode() const { return m_hotNode; }
    // The text of the tip shown now; empty while none shows.
    std::string ToolTipShown() const;

    // The built-in scroll bars. A bar hidden by ShowScrollBar stays hidden
    // however the content grows, until shown again.
    bool GetScrollInfo(int Bar, SCROLLINFO& Info);
    // Moves the position (SIF_POS); the range and page follow the content. Answers the new position.
    int SetScrollInfo(int Bar, const SCROLLINFO& Info, bool Redraw);
    void ShowScrollBar(int Bar, bool Show);
    bool ScrollBarShowing(int Bar) const;
    TScrollBar* ScrollBarControl(int Bar) const { return Bar == SB_VERT ? m_vertBar : m_horzBar; }

    // The visible rows: their number and the node of one (nil outside).
    int VisibleRowCount();
    TTreeNode* VisibleRow(int Row);
    // The row of a visible node, -1 for others.
    int RowOf(const TTreeNode* Node);
    // Visible rows without Data, as last counted.
    int VisibleRowsWithoutData();
    // The rows that fit in the client area.
    int PageRows() const;
    // The area the rows are drawn in: the client area without the scroll bars.
    TRect RowsRect() const;

    void SetBounds(int left, int top, int width, int height) override;
    void WndProc(TMessage& message) override;

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVExpandedEvent OnDeletion;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

protected:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend class TTreeLabelEdit;

    // Every node of the view is made here.
    virtual TTreeNode* CreateNode();

    // The default handling of the notifications.
    virtual void CNNotify(TMessage& message);
    virtual bool CanChange(TTreeNode* Node);
    virtual void Change(TTreeNode* Node);
    virtual bool CanExpand(TTreeNode* Node);
    virtual void Expand(TTreeNode* Node);
    virtual bool CanCollapse(TTreeNode* Node);
    virtual void Collapse(TTreeNode* Node);
    virtual bool CanEdit(TTreeNode* Node);
    virtual void Edit(TTreeNode* Node, std::string& S);
    virtual void Delete(TTreeNode* Node);
    // Answers DefaultDraw.
    virtual bool CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                bool& PaintImages);

    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void CreateParams(TCreateParams& params) override;
    void FontChanged() override;

    // Sends a notification to the view itself; answers the Result.
    LRESULT Notify(TTreeViewNotify& Notify);
    bool HasLinesAtRoot();
    // Whether the view's window is going away with it.
    bool ViewDestroying() const { return ComponentState().Contains(csDestroying); }

    // Tells whether a node survived the handlers of a notification.
    class NodeWatch {
    public:
        NodeWatch(TCustomTreeView& View, TTreeNode* Node) : m_view(View), m_slot(View.m_watched.size()) {
            View.m_watched.push_back(Node);
        }
        ~NodeWatch() { m_view.m_watched.resize(m_slot); }
        NodeWatch(const NodeWatch&) = delete;
        NodeWatch& operator=(const NodeWatch&) = delete;
        bool Alive() const { return m_view.m_watched[m_slot] != nullptr; }

    private:
        TCustomTreeView& m_view;
        size_t m_slot;
    };

private:
    void SetOption(bool& Option, bool Value);
    // Expanding or collapsing through the notifications; false when refused.
    bool ExpandNode(TTreeNode* Node, bool Expand);
    // Invalidates once until the next paint: nodes change by the thousand between paints.
    void InvalidateView();
    void NodeAdded(TTreeNode* Node);
    void NodeRemoving(TTreeNode* Node);
    void NodeStructureChanged();
    void NodeChanged(TTreeNode* Node);
    void CountRows();
    void UpdateScrollBars();
    void LayoutScrollBars();
    void ScrollVert(int Code, int Position);
    void ScrollHorz(int Code, int Position);
    void SetTopRow(int Row);
    void MakeVisible(TTreeNode* Node);
    void SelectAndShow(TTreeNode* Node);
    int ColumnOf(const TTreeNode* Node);
    int TextWidthOf(TTreeNode* Node);
    int ImageWidth() const;
    TRect RowRect(int Row) const;
    TRect TextRectOf(TTreeNode* Node, int Row);
    void PaintRow(TCanvas& Canvas, TTreeNode* Node, int Row);
    void PaintLines(TCanvas& Canvas, TTreeNode* Node, const TRect& RowRect);
    void PaintButton(TCanvas& Canvas, TTreeNode* Node, const TRect& RowRect);
    // Follows the mouse to the item under it (hot item and tip); LeaveMouse
    // forgets it.
    void TrackMouse(int X, int Y, bool ButtonDown);
    void LeaveMouse();
    void HideToolTip();
    void BeginLabelEdit(TTreeNode* Node);
    void FinishLabelEdit(bool Cancel);
    void DropEditor();

    static constexpr UINT_PTR EditTimer = 1; // the wait for a second click to become an edit
    static constexpr int WheelRows = 3;
    static constexpr int ButtonHalf = 4; // the expand button: 9 pixels square
    static constexpr TColor LineColor = clGray;

    std::unique_ptr<TTreeNodes> m_items;
    TTreeNode* m_selected{nullptr}; // these four: nodes of m_items, cleared when they go
    TTreeNode* m_topItem{nullptr};
    TTreeNode* m_editNode{nullptr};
    TTreeNode* m_pressNode{nullptr};
    TTreeNode* m_hotNode{nullptr};     // a node of m_items, cleared when it goes
    TTreeLabelEdit* m_editor{nullptr}; // owned through the component list
    THintWindow* m_toolTip{nullptr};   // owned through the component list; made when first needed
    TScrollBar* m_vertBar{nullptr};    // owned through the component list
    TScrollBar* m_horzBar{nullptr};
    ImageList* m_images{nullptr}; // not owned

    std::vector<TTreeNode*> m_watched; // nodes NodeWatch follows; nil once deleted
    std::vector<TTreeNode*> m_rows;
    bool m_rowsValid{false};
    int m_rowsWithoutData{0};
    int m_topRow{0};
    int m_horzPos{0};
    int m_horzExtent{0};
    bool m_vertHidden{false};
    bool m_horzHidden{false};
    bool m_layingOut{false};
    bool m_paintRequested{false};

    int m_indent{DefaultIndent};
    bool m_showButtons{true};
    bool m_showLines{true};
    bool m_showRoot{true};
    bool m_rowSelect{false};
    bool m_hideSelection{true};
    bool m_rightClickSelect{false};
    bool m_autoExpand{false};
    bool m_readOnly{false};
    bool m_hotTrack{false};
    bool m_toolTips{true};

    // Left-button state: a press on a label that was selected may start an
    // edit at release; a press that moves far enough starts a drag.
    TPoint m_pressPoint;
    bool m_pressOnSelected{false};
    bool m_pressDouble{false};
    bool m_dragChecked{false};
};

} // namespace kv
