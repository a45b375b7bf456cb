// The Gantt control's links: adding them, deleting those of a deleted item,
// drawing them over the items, and finding the one under the mouse.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gantt/DrawLinkLine.h"
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvDataEntity_GridTreeNode.h"
#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"

namespace kv {

namespace {

// Whether an item's time span meets the scaler's window.
bool InTime(const TkvDataEntity_GantTime* Item, TDateTime Start, TDateTime Stop) {
    return !(Item->Start > Stop) && !(Item->Stop < Start);
}

int64_t DistanceSquared(TPoint P, TPoint A, TPoint B) {
    // The routes are orthogonal, but a segment is measured generally.
    int64_t dx = B.X - A.X, dy = B.Y - A.Y;
    int64_t len2 = dx * dx + dy * dy;
    int64_t px = P.X - A.X, py = P.Y - A.Y;
    if (len2 == 0) return px * px + py * py;
    double t = std::clamp(static_cast<double>(px * dx + py * dy) / static_cast<double>(len2), 0.0, 1.0);
    double cx = A.X + t * static_cast<double>(dx) - P.X, cy = A.Y + t * static_cast<double>(dy) - P.Y;
    return static_cast<int64_t>(cx * cx + cy * cy + 0.5);
}

// The indexes of a node and of its ancestors, the top level first; false
// for a node outside a tree's lists.
bool TreePath(TkvDataEntity_GridTreeNode* Node, std::vector<int>& Path) {
    Path.clear();
    for (TkvDataEntity_GridTreeNode* n = Node; n; n = n->Parent()) {
        if (!n->GetOwner()) return false;
        Path.push_back(n->GetIndex());
    }
    std::reverse(Path.begin(), Path.end());
    return true;
}

// Whether A comes before B in the tree's pre-order: a parent before its
// children, siblings by their index.
bool PrecedesInTree(TkvDataEntity_GridTreeNode* A, TkvDataEntity_GridTreeNode* B) {
    std::vector<int> a, b;
    if (!TreePath(A, a) || !TreePath(B, b)) return false;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// How many of Nodes, which stand in pre-order, come before Node (or, with
// AndNode, before it or are it). Node need not be among them.
int32_t CountBefore(const std::vector<TkvDataEntity_GridTreeNode*>& Nodes, TkvDataEntity_GridTreeNode* Node,
                    bool AndNode) {
    std::vector<int> path, other;
    if (!TreePath(Node, path)) return -1;
    auto precedes = [&](TkvDataEntity_GridTreeNode* n) {
        if (!TreePath(n, other)) return false;
        return AndNode ? !std::lexicographical_compare(path.begin(), path.end(), other.begin(), other.end())
                       : std::lexicographical_compare(other.begin(), other.end(), path.begin(), path.end());
    };
    return static_cast<int32_t>(std::partition_point(Nodes.begin(), Nodes.end(), precedes) - Nodes.begin());
}

} // namespace

TkvDataEntity_Link* TkvGant_ComBasic::AddLink() {
    auto* link = static_cast<TkvDataEntity_Link*>(LinkList->Add());
    link->SetLinkStyle(DefaultLinkStyle);
    link->LinkColor = DefaultLinkColor;
    link->PenWidth = DefaultLinkPenWidth;
    return link;
}

// Where a link stands in the list. The index the list last gave it is
// trusted when the list still holds the link there: deleting at one place
// then needs no renumbering of everything after it.
int TkvGant_ComBasic::LinkIndex(TkvDataEntity_Link* Link) {
    const int hint = Link->Index();
    if (hint >= 0 && hint < LinkList->Count() && LinkList->IsMaterialised(hint) &&
        LinkList->GetItem(hint) == Link)
        return hint;
    return Link->GetIndex();
}

void TkvGant_ComBasic::DeleteLinksOf(TkvDataEntity* Item) {
    auto* item = dynamic_cast<TkvDataEntity_GantTime*>(Item);
    if (!item || !LinkList || item->Links.Empty()) return;
    // Deleting a link changes the item's index, so the links are taken out
    // first, each held while it is deleted.
    std::vector<std::pair<int, ComPtr<TkvDataEntity_Link>>> doomed;
    for (TkvDataEntity_Link* link : item->Links.Links())
        if (link->GetOwner() == LinkList)
            doomed.emplace_back(LinkIndex(link), ComPtr<TkvDataEntity_Link>(link));
    std::sort(doomed.begin(), doomed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The last first: a deletion leaves the places before it as they were.
    for (auto& [index, link] : doomed) {
        if (link->GetOwner() != LinkList) continue;
        if (LinkList->IsMaterialised(index) && LinkList->GetItem(index) == link.Get())
            LinkList->Delete(index);
        else
            LinkList->Remove(link.Get());
    }
}

void TkvGant_ComBasic::LinksToDraw(std::vector<ComPtr<TkvDataEntity_Link>>& Links) {
    const int count = LinkList->Count();
    if (count == 0) return;
    // In grid mode an end out of view still has a place above or below the
    // area, so with lsAlways a link between two rows out of view can cross
    // it: the index of the links' spans finds those. A print, whose rows
    // are not the screen's, looks at every link.
    const bool crossing = m_useGridNotTree && m_linkShow == lsAlways;
    int32_t first = 0, last = -1;
    if (TestHookWalkAllLinks || (crossing && (itsGA->IsPrinting() || !ShownGridSpan(first, last)))) {
        // The time test, which needs no row, keeps the rest from being looked at twice.
        const TDateTime scaleStart = itsDateScaler->Start(), scaleStop = itsDateScaler->Stop();
        for (int i = 0; i < count; ++i) {
            // The list makes links only, and accepts no other class.
            auto* link = static_cast<TkvDataEntity_Link*>(LinkList->GetItem(i));
            TkvDataEntity_GantTime* O = link->LinkOwner();
            TkvDataEntity_GantTime* T = link->LinkedTo();
            if (!O || !T || (scaleStart > O->Stop && scaleStart > T->Start) ||
                (scaleStop < O->Stop && scaleStop < T->Start))
                continue;
            Links.emplace_back(link);
        }
        return;
    }
    // Otherwise a link shows only with an end in a row in view: the rows'
    // items name their links, which are then put back in list order.
    std::vector<std::pair<int, TkvDataEntity_Link*>> found;
    for (TGantRow* row : RowList->ShownRows())
        row->FindInDrawOrder(false, [&](TkvDataEntity_GantTime* item) {
            for (TkvDataEntity_Link* link : item->Links.Links())
                if (link->GetOwner() == LinkList) found.emplace_back(LinkIndex(link), link);
            return false;
        });
    if (crossing) {
        std::vector<TkvDataEntity_Link*> spanning;
        m_linkSpans.Query(first, last, spanning);
        for (TkvDataEntity_Link* link : spanning)
            if (link->GetOwner() == LinkList) found.emplace_back(LinkIndex(link), link);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    Links.reserve(found.size());
    for (auto& entry : found)
        Links.emplace_back(entry.second);
}

void TkvGant_ComBasic::UpdateLinkSpans() {
    const uint64_t changes = TkvDataEntity_Link::Changes();
    TkvGridTree* tree = itsGrid ? itsGrid->GridTree() : nullptr;
    if (m_linkSpans.Current(changes, tree)) return;
    const int count = LinkList ? LinkList->Count() : 0;
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
    std::vector<TLinkSpanIndex::TSpan> spans;
    if (tree && count > 0) {
        // Per link of the list: the places of the ends met so far.
        struct TEnds {
            TkvDataEntity_Link* Link = nullptr;
            int32_t Lo = INT32_MAX, Hi = INT32_MIN;
            uint8_t Met = 0; // 1 the owner, 2 the target
        };
        std::vector<TEnds> ends(static_cast<size_t>(count));
        // Every materialised node in pre-order; its place is its index here.
        std::vector<std::pair<TkvDataList*, int>> stack{{tree->RootList(), 0}};
        while (!stack.empty()) {
            TkvDataList* list = stack.back().first;
            const int index = stack.back().second++;
            if (index >= list->Count()) {
                stack.pop_back();
                continue;
            }
            if (!list->IsMaterialised(index)) continue;
            auto* node = static_cast<TkvDataEntity_GridTreeNode*>(list->GetItem(index));
            const auto place = static_cast<int32_t>(nodes.size());
            nodes.push_back(node);
            TGantRow* row = node->GantRow;
            for (int l = 0; row && row->Gantt == this && l < row->LayerCount(); ++l) {
                TkvDataList* layer = row->DataLists->DataList(l);
                for (int j = 0, n = layer ? layer->Count() : 0; j < n; ++j) {
                    auto* item = static_cast<TkvDataEntity_GantTime*>(layer->GetItem(j));
                    for (TkvDataEntity_Link* link : item->Links.Links()) {
                        if (link->GetOwner() != LinkList) continue;
                        TEnds& e = ends[static_cast<size_t>(LinkIndex(link))];
                        e.Link = link;
                        e.Lo = std::min(e.Lo, place);
                        e.Hi = std::max(e.Hi, place);
                        if (link->LinkOwner() == item) e.Met |= 1;
                        if (link->LinkedTo() == item) e.Met |= 2;
                    }
                }
            }
            if (TkvDataList* children = node->ExistingChildList(); children && children->Count() > 0)
                stack.emplace_back(children, 0);
        }
        for (const TEnds& e : ends) {
            if (e.Met != 3) continue;
            // A user-drawn link reaches its handler even with both ends on
            // one side of the area: every query meets it.
            if (e.Link->LinkStyle() == tlsUserDraw)
                spans.push_back({INT32_MIN, INT32_MAX, e.Link});
            else
                spans.push_back({e.Lo, e.Hi, e.Link});
        }
    }
    m_linkSpans.Assign(std::move(spans), std::move(nodes), changes, tree);
}

TkvDataEntity_GridTreeNode* TkvGant_ComBasic::FirstShownGridNode() {
    if (!itsGrid) return nullptr;
    // The fixed rows (the header) carry no node.
    for (TAxisContentItem* item : itsGrid->Root().YAxis().VisibleItems())
        if (TkvDataEntity_GridTreeNode* node = TkvGrid::NodeOfItem(item)) return node;
    return nullptr;
}

bool TkvGant_ComBasic::ShownGridSpan(int32_t& First, int32_t& Last) {
    if (!itsGrid || !itsGrid->GridTree()) return false;
    UpdateLinkSpans();
    TkvDataEntity_GridTreeNode* top = FirstShownGridNode();
    if (!top) return false;
    TkvDataEntity_GridTreeNode* bottom = nullptr;
    const auto& visible = itsGrid->Root().YAxis().VisibleItems();
    for (auto it = visible.rbegin(); !bottom && it != visible.rend(); ++it)
        bottom = TkvGrid::NodeOfItem(*it);
    // Rows made since the index was built are not in it, and need not be:
    // they carried no links then. Every indexed row above the view has a
    // place below First, every one below it a place above Last.
    First = CountBefore(m_linkSpans.Nodes(), top, false);
    Last = CountBefore(m_linkSpans.Nodes(), bottom, true) - 1;
    return First >= 0 && Last >= -1;
}

void TkvGant_ComBasic::LinkEndMoved(TkvDataEntity* Item) {
    auto* item = dynamic_cast<TkvDataEntity_GantTime*>(Item);
    if (!item || item->Links.Empty()) return;
    m_linkSpans.Invalidate();
    // A link of another chart may name the item too.
    for (TkvDataEntity_Link* link : item->Links.Links())
        if (TkvGant_ComBasic* gant = link->Gant()) gant->m_linkSpans.Invalidate();
}

void TkvGant_ComBasic::DrawLinks(TCanvas& Canvas) {
    const bool printing = itsGA->IsPrinting();
    if (!printing) m_drawnLinks.clear();
    if (!LinkList) return;
    // Held for the paint: an OnUserDrawLinks handler may delete links or items.
    std::vector<ComPtr<TkvDataEntity_Link>> links;
    LinksToDraw(links);
    for (const ComPtr<TkvDataEntity_Link>& link : links) {
        if (m_destroying) return;
        if (link->GetOwner() != LinkList) continue;
        DrawLink(link.Get(), Canvas);
    }
}

void TkvGant_ComBasic::PlaceOffscreenGridEnd(TkvDataEntity_GantTime* Item, TRect& R) {
    TGantRow* row = Item->Row();
    bool above = false;
    if (TkvDataEntity_GridTreeNode* first = FirstShownGridNode(); first && row->GridNode) {
        TAxisContentItem* item = row->GridNode->RowItem;
        TAxisContentItem* top = first->RowItem;
        const TAxisContentList* rows = itsGrid ? &itsGrid->Root().YAxis() : nullptr;
        // A row far from the view may be unloaded: the tree's order places it.
        if (item && top && item->List == rows && top->List == rows)
            above = item->Index() < top->Index();
        else
            above = PrecedesInTree(row->GridNode, first);
    }
    int y = above ? -10 : itsGA->Height() + 10;
    if (R.Left == -1) {
        // The scaler's pixels are screen pixels; a print scales them as it
        // scales every item.
        const double f = itsGA->EffectiveScaleX();
        R.Left = static_cast<int>(std::nearbyint(itsDateScaler->DateToPixel(Item->Start) * f));
        R.Right = static_cast<int>(std::nearbyint(itsDateScaler->DateToPixel(Item->Stop) * f));
    }
    R.Top = R.Bottom = y;
}

void TkvGant_ComBasic::DrawLink(TkvDataEntity_Link* Link, TCanvas& Canvas) {
    // 1. Both ends set, in visible rows that this chart shows, and the time test.
    TkvDataEntity_GantTime* O = Link->LinkOwner();
    TkvDataEntity_GantTime* T = Link->LinkedTo();
    if (!O || !T) return;
    const TDateTime scaleStart = itsDateScaler->Start(), scaleStop = itsDateScaler->Stop();
    if (scaleStart > O->Stop && scaleStart > T->Start) return;
    if (scaleStop < O->Stop && scaleStop < T->Start) return;
    TGantRow* rowO = O->Row();
    TGantRow* rowT = T->Row();
    // An end in another chart's rows, or in rows this mode does not show, is missing.
    if (!rowO || !rowT || rowO->Gantt != this || rowT->Gantt != this) return;
    if (!RowIsActive(rowO) || !RowIsActive(rowT)) return;
    if (!rowO->IsVisible() || !rowT->IsVisible()) return;

    // 2. The rectangles and the visibility of the ends.
    TRect R1 = ItemRect(O), R2 = ItemRect(T);
    const bool visible1 = R1.Top >= 0 && InTime(O, scaleStart, scaleStop);
    const bool visible2 = R2.Top >= 0 && InTime(T, scaleStart, scaleStop);

    // 3. Grid mode: an end out of view sits just above or below the area.
    if (m_useGridNotTree && rowO->GridNode && rowT->GridNode) {
        if (R1.Top == -1) PlaceOffscreenGridEnd(O, R1);
        if (R2.Top == -1) PlaceOffscreenGridEnd(T, R2);
    }
    // Both ends beyond the same edge: the whole line lies outside the area.
    const int h = itsGA->Height();
    if (Link->LinkStyle() != tlsUserDraw &&
        ((R1.Top == -10 && R2.Top == -10 && R1.Bottom == -10 && R2.Bottom == -10) ||
         (R1.Top == h + 10 && R2.Top == h + 10 && R1.Bottom == h + 10 && R2.Bottom == h + 10)))
        return;
    // 4. An end still without a place stands in beside the other one.
    if (R1.Top == -1 && R2.Top != -1)
        R1 = {R2.Right + 10, R2.Top, 2 * R2.Right - R2.Left + 10, R2.Bottom};
    else if (R2.Top == -1 && R1.Top != -1)
        R2 = {R1.Left - (R1.Right - R1.Left) - 10, R1.Top, R1.Left - 10, R1.Bottom};

    // 5. The show rule.
    switch (m_linkShow) {
    case lsOneEndVisible:
        if (!visible1 && !visible2) return;
        break;
    case lsBothEndsVisible:
        if (!visible1 || !visible2) return;
        break;
    case lsAlways:
        if (R1.Top == -1 && R2.Top == -1) return;
        break;
    }

    // 6. The points.
    const TLinkEnds ends = LinkEndPoints(R1, R2, rowO == rowT, Link->LinkStyle(), Link->StartFinishOption);
    const TPoint start = ends.Start, stop = ends.Stop;
    const TLinkStyle s = ends.Style;

    // 7. Draw.
    const bool printing = itsGA->IsPrinting();
    const double fx = itsGA->EffectiveScaleX(), fy = itsGA->EffectiveScaleY();
    if (Link->LinkStyle() == tlsUserDraw) {
        if (!OnUserDrawLinks) return;
        ComPtr<TkvDataEntity_Link> held(Link);
        OnUserDrawLinks(this, Link, &Canvas, start, stop);
        if (!printing) m_drawnLinks.push_back({held, {start, stop}});
        return;
    }
    DrawLinkLine(start, stop, Link, Link->PenWidth, Link->LinkColor, s, Canvas, fx, fy);
    if (!printing)
        m_drawnLinks.push_back(
            {ComPtr<TkvDataEntity_Link>(Link), RouteLinkLine(start, stop, Link, s).Points});
}

TkvDataEntity_Link* TkvGant_ComBasic::LinkAt(int X, int Y) {
    const TPoint p{X, Y};
    for (auto it = m_drawnLinks.rbegin(); it != m_drawnLinks.rend(); ++it) {
        if (it->Link->GetOwner() != LinkList) continue;
        const std::vector<TPoint>& points = it->Points;
        for (size_t i = 1; i < points.size(); ++i)
            if (DistanceSquared(p, points[i - 1], points[i]) <= 9) return it->Link.Get();
    }
    return nullptr;
}

} // namespace kv
