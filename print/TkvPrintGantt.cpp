// The page loop of a Gantt print and the composition of one page.
#include "print/TkvPrintGantt.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "grid/TkvDataEntity_GridTreeNode.h"
#include "grid/TkvGridTree.h"
#include "paint/TDoLater.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/ui/Controls.h"
#include "print/TkvGridPrinting.h"
#include "print/TkvPrintTree.h"

namespace kv {

namespace {

// A DC counts as usable only when its viewport origin can be read: a null handle, a false return
// or an EInvalidHandle from the query all mean it is not one.
bool IsDC(HDC DC) {
    if (!DC) return false;
    try {
        TPoint origin;
        return GetViewportOrgEx(DC, &origin);
    } catch (const EInvalidHandle&) {
        return false;
    }
}

// Runs every step even when one fails; the first failure, the print's own
// or a restoring step's, is the one that reaches the caller.
class TRestoreSteps {
public:
    // Each step runs whatever the earlier ones did; only the first exception is kept, so a step
    // that fails after an earlier failure loses its own.
    template <class F> void Step(F&& Action) {
        try {
            Action();
        } catch (...) {
            if (!m_failure) m_failure = std::current_exception();
        }
    }
    // Called after the last step; rethrows the kept failure, or returns when every step succeeded.
    void Rethrow() {
        if (m_failure) std::rethrow_exception(m_failure);
    }

private:
    std::exception_ptr m_failure;
};

// Sets a window of the scaler whichever side of the old one it lies.
void SetScalerRange(TkvDateScaler* Scaler, TDateTime Start, TDateTime Stop) {
    // Moving Stop first when the new window starts at or past the old stop keeps the window from
    // inverting between the two calls. Example: old 10..20, new 30..40 gives 10..40, then 30..40;
    // new 1..5 gives 1..20, then 1..5.
    if (Start >= Scaler->Stop()) {
        Scaler->SetStop(Stop);
        Scaler->SetStart(Start);
    } else {
        Scaler->SetStart(Start);
        Scaler->SetStop(Stop);
    }
}

// Where a page begins and how far it may go. The start row is held, not
// its node or axis item: a page handler may change the tree in between.
struct TPageRequest {
    // Only the pointer for the job's mode is set; null means the control's first row.
    ComPtr<TkvDataEntity_Tree> TreeStart;         // tree mode
    ComPtr<TkvDataEntity_GridTreeNode> GridStart; // grid mode
    // Rows still to print; negative means no limit.
    int RowCount = -1;
    // Set only when the page handler gave a height of 0 or more.
    bool Limited = false;
    int PageHeight = -1;
    int PageWidth = -1;
};

// What a page took: its size, the rows walked, and where the next one starts.
struct TPageResult {
    int UsedWidth = 0;
    int UsedHeight = 0;
    int Rows = 0;
    // The page loop goes on to another page only when this is set.
    bool Full = false;
    // The last row that fitted; the next page starts at the shown row after it.
    ComPtr<TkvDataEntity_GridTreeNode> LastGridNode;
    ComPtr<TkvDataEntity_Tree> LastTreeNode;
};

class TGanttPrintJob {
public:
    TGanttPrintJob(TkvGant_ComBasic* Gant, const TPrintToHdcRequest& Request, bool GridMode)
        : m_gant(Gant), m_r(Request), m_gridMode(GridMode) {}

    void Run(int& UsedWidth, int& UsedHeight);

private:
    void Validate();
    void CheckStartRow(bool Expanded);
    void ExpandForPrint();
    void CollapseAfterPrint();
    void Pages(HDC Box, int& UsedWidth, int& UsedHeight);
    void PrintPage(HDC DC, const TPageRequest& Page, TPageResult& Out);
    void PrintLeftGrid(HDC DC, const TPageRequest& Page, int X, int Y, int& Width, int& Height, int& GridTop,
                       TPageResult& Out, TGridPrintState& State);

    TkvGant_ComBasic* m_gant;
    TPrintToHdcRequest m_r;
    bool m_gridMode;
    std::vector<ComPtr<TkvDataEntity_GridTreeNode>> m_expandedGrid;
    std::vector<ComPtr<TkvDataEntity_Tree>> m_expandedTree;
    std::unique_ptr<TkvPrintTree> m_tree;
};

// Every check runs before the control is touched, so a rejected request leaves nothing to restore.
// The job's copy of the request is normalised here: a scale of 0 becomes 1.
void TGanttPrintJob::Validate() {
    if (!m_gant) throw Exception("No Gantt control to print");
    if (m_gant->PrintRunning) throw Exception("A print of this control is already running");
    if (m_gridMode && !m_gant->Grid()) throw Exception("The control has no grid to print");
    auto scale = [](double& S) {
        if (S == 0) S = 1;
        if (!std::isfinite(S) || S < 0) throw Exception("Print scales must be finite and positive");
    };
    scale(m_r.xScale);
    scale(m_r.yScale);
    if (m_r.theTreewidth < 0 || m_r.thePixLengthOfScale < 0 || m_r.thePixHeightOfScale < 0)
        throw Exception("Print sizes must not be negative");
    // Scaled sizes are computed in double, so the int sizes cannot overflow before the check.
    // Example: tree width 300 and scale length 1000 at xScale 2 check 600, 2000 and 2600.
    auto fits = [](double Size) { return Size <= MaxControlCoordinate; };
    if (!fits(m_r.theTreewidth * m_r.xScale) || !fits(m_r.thePixLengthOfScale * m_r.xScale) ||
        !fits(m_r.thePixHeightOfScale * m_r.yScale) ||
        !fits((m_r.theTreewidth + double(m_r.thePixLengthOfScale)) * m_r.xScale))
        throw Exception("Print sizes are too large");
    // The negated comparison also rejects equal dates.
    if (!std::isfinite(m_r.theStartDate) || !std::isfinite(m_r.theStopDate) ||
        !(m_r.theStopDate > m_r.theStartDate))
        throw Exception("The stop date must be after the start date");
    if (!IsDC(m_r.aHDC)) throw EInvalidHandle("The printout's DC is not a device context");
    // With theExpandAll the start row may sit in a collapsed branch now, so only its ownership is
    // checked here; Run checks the rest after expanding.
    CheckStartRow(false);
}

void TGanttPrintJob::CheckStartRow(bool Expanded) {
    // A null start row means the first row; there is nothing to check.
    if (!m_r.theStartRow) return;
    const char* bad = "The start row is not a row of this control";
    if (m_gridMode) {
        auto* node = dynamic_cast<TkvDataEntity_GridTreeNode*>(m_r.theStartRow);
        if (!node || !node->GetOwner() || node->Tree() != m_gant->Grid()->GridTree()) throw Exception(bad);
        if (!m_r.theExpandAll || Expanded) {
            if (!node->RowItem || node->RowItem->List != &m_gant->Grid()->Root().YAxis())
                throw Exception("The start row has no row in the grid");
            if (!node->IsShown()) throw Exception("The start row is in a collapsed branch");
        }
        return;
    }
    auto* node = dynamic_cast<TkvDataEntity_Tree*>(m_r.theStartRow);
    if (!node || !m_gant->TreeView()->Owns(node)) throw Exception(bad);
    if (!m_r.theExpandAll || Expanded) {
        // The view is synced first so the entity's tree node and Gantt row are current.
        m_gant->TreeView()->SyncNow();
        if (!node->Node() || !m_gant->TreeNodeToGantRow(node))
            throw Exception("The start row has no row in the tree");
        if (!node->Node()->IsVisible()) throw Exception("The start row is in a collapsed branch");
    }
}

// Only branches that really report expanded after SetExpanded are recorded, so CollapseAfterPrint
// undoes this job's changes and nothing else.
void TGanttPrintJob::ExpandForPrint() {
    if (m_gridMode) {
        TkvGridTree* tree = m_gant->Grid()->GridTree();
        if (!tree || tree->RootList()->Count() == 0) return;
        // A branch expanded now may bring children that are collapsed
        // branches themselves: walk until none is left.
        for (bool changed = true; changed;) {
            changed = false;
            auto* node = static_cast<TkvDataEntity_GridTreeNode*>(tree->RootList()->GetItem(0));
            for (; node; node = node->NextPreOrder())
                if (!node->Expanded() && node->ChildCount() > 0) {
                    node->SetExpanded(true);
                    if (node->Expanded()) {
                        m_expandedGrid.emplace_back(node);
                        changed = true;
                    }
                }
        }
        return;
    }
    TGantTree* tree = m_gant->TreeView();
    // Each pass syncs the view, then walks the lists depth-first with an explicit stack. Children
    // are walked under branches that were already expanded or became expanded; a pass that expands
    // nothing ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        tree->SyncNow();
        std::vector<TkvDataList*> lists{tree->RootList()};
        while (!lists.empty()) {
            TkvDataList* list = lists.back();
            lists.pop_back();
            for (int i = 0; list && i < list->Count(); ++i) {
                auto* e = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
                TkvDataList* children = e ? e->SubDataList() : nullptr;
                if (!children || children->Count() == 0) continue;
                if (!e->Expanded()) {
                    e->SetExpanded(true);
                    // A branch that stays collapsed is neither recorded nor walked.
                    if (!e->Expanded()) continue;
                    m_expandedTree.emplace_back(e);
                    changed = true;
                }
                lists.push_back(children);
            }
        }
    }
    // A final sync lets the view hold nodes for every branch opened in the last pass before the
    // start row is checked and pages are laid out.
    tree->SyncNow();
}

// Branches collapse in reverse order, so deeper ones go before the branches that contain them.
// Each collapse is its own step, so one failure does not leave the rest expanded. The lists are
// cleared before the failure is rethrown.
void TGanttPrintJob::CollapseAfterPrint() {
    TRestoreSteps steps;
    for (auto it = m_expandedGrid.rbegin(); it != m_expandedGrid.rend(); ++it)
        steps.Step([&] { (*it)->SetExpanded(false); });
    for (auto it = m_expandedTree.rbegin(); it != m_expandedTree.rend(); ++it)
        steps.Step([&] { (*it)->SetExpanded(false); });
    // Only tree mode changes the view, and only then is a sync needed.
    if (!m_expandedTree.empty()) steps.Step([&] { m_gant->TreeView()->SyncNow(); });
    m_expandedGrid.clear();
    m_expandedTree.clear();
    steps.Rethrow();
}

// PrintRunning is set only after Validate, so a rejected request never marks the control. Once the
// body has run, the cleanup runs in a fixed order (collapse, drop the tree printer, delete the
// null DC, clear the flag) whether or not the body failed, and only then is the first failure
// rethrown.
void TGanttPrintJob::Run(int& UsedWidth, int& UsedHeight) {
    Validate();
    m_gant->PrintRunning = true;
    // Pages that are only laid out go to a DC that measures and draws nothing.
    HDC box = CreateNullDC();
    // A page handler may replace this DC; rendered pages read it again.
    m_gant->HdcToUseOnNewPage = m_r.aHDC;
    TRestoreSteps steps;
    steps.Step([&] {
        if (!m_gridMode) {
            m_gant->TreeView()->SyncNow();
            m_tree = std::make_unique<TkvPrintTree>(m_gant->TreeView(), m_gant);
        }
        if (m_r.theExpandAll) {
            ExpandForPrint();
            // Now the start row must also have a row and be shown.
            CheckStartRow(true);
        }
        Pages(box, UsedWidth, UsedHeight);
    });
    steps.Step([&] { CollapseAfterPrint(); });
    m_tree.reset();
    DeleteDC(box);
    m_gant->PrintRunning = false;
    steps.Rethrow();
}

void TGanttPrintJob::Pages(HDC Box, int& UsedWidth, int& UsedHeight) {
    // A print that ends before its first page used nothing.
    UsedWidth = UsedHeight = 0;
    TPageRequest page;
    page.RowCount = m_r.theCountOfRowsToPrint;
    if (m_gridMode)
        page.GridStart =
            ComPtr<TkvDataEntity_GridTreeNode>(static_cast<TkvDataEntity_GridTreeNode*>(m_r.theStartRow));
    else
        page.TreeStart = ComPtr<TkvDataEntity_Tree>(static_cast<TkvDataEntity_Tree*>(m_r.theStartRow));
    // Without a handler there is exactly one page, never limited in height, on the request's DC.
    const auto& handler = m_gant->OnPrintToHdcNewPage;
    if (!handler) {
        TPageResult out;
        PrintPage(m_r.aHDC, page, out);
        UsedWidth = out.UsedWidth;
        UsedHeight = out.UsedHeight;
        return;
    }
    int pageHeight = -1, pageWidth = -1;
    bool goahead = true, render = true;
    TPageResult last;
    for (int pageNo = 1;; ++pageNo) {
        if (pageNo > 1) {
            // RowCount reaches 0 only after rendered pages have used up the row budget.
            if (!last.Full || page.RowCount == 0) break;
            if (m_gridMode) {
                TkvDataEntity_GridTreeNode* node = last.LastGridNode.Get();
                page.GridStart = ComPtr<TkvDataEntity_GridTreeNode>(
                    node && node->GetOwner() ? node->NextShown() : nullptr);
                if (!page.GridStart) break;
            } else {
                TTreeNode* node = last.LastTreeNode ? last.LastTreeNode->Node() : nullptr;
                TTreeNode* next = node ? node->GetNextVisible() : nullptr;
                page.TreeStart = ComPtr<TkvDataEntity_Tree>(
                    next ? static_cast<TkvDataEntity_Tree*>(next->Data()) : nullptr);
                if (!page.TreeStart) break;
            }
        }
        // The height, width and flags live outside the loop, so the handler sees the values it set
        // on the page before.
        handler(m_gant, pageNo, pageHeight, pageWidth, goahead, render);
        if (!goahead) break;
        // A negative height is no limit; a handler that only sets the
        // width still limits nothing vertically.
        page.PageHeight = pageHeight;
        page.PageWidth = pageWidth;
        page.Limited = pageHeight >= 0;
        // A page the handler does not render is laid out on the null DC; it still moves the start
        // row on.
        HDC dc = render ? static_cast<HDC>(m_gant->HdcToUseOnNewPage) : Box;
        if (!IsDC(dc)) throw EInvalidHandle("The page's DC is not a device context");
        TPageResult out;
        PrintPage(dc, page, out);
        // Only rendered pages use up the budget. Example: with 50 rows left, a rendered page of 20
        // leaves 30, while a skipped page of 20 leaves 50. A negative budget stays unlimited.
        if (render && page.RowCount >= 0) page.RowCount = std::max(0, page.RowCount - out.Rows);
        // The size reported is that of the last page.
        UsedWidth = out.UsedWidth;
        UsedHeight = out.UsedHeight;
        last = out;
    }
}

void TGanttPrintJob::PrintLeftGrid(HDC DC, const TPageRequest& Page, int X, int Y, int& Width, int& Height,
                                   int& GridTop, TPageResult& Out, TGridPrintState& State) {
    TkvGrid* grid = m_gant->Grid();
    // The header row's height in screen pixels, or 0 without headers.
    const int header = grid->HasHeaders() ? grid->RowHeight(0) : 0;
    // The grid is placed so that its header row ends where the scale ends. Example: scale height
    // 40, header 20, yScale 2: 80 − 40 = 40, plus Y.
    GridTop = RoundPixel(m_r.thePixHeightOfScale * m_r.yScale - m_r.yScale * header) + Y;
    TBabCell* startCell = nullptr;
    if (Page.GridStart && !Page.GridStart->RowItem) throw Exception("The page's first row has left the grid");
    if (Page.GridStart) {
        TBabGridCellForViewer& root = grid->Root();
        // The page starts at the first visible column after the fixed ones, in the start row.
        startCell =
            grid->CellAtIndex(grid->FirstVisibleCol(root.FixedCols()), Page.GridStart->RowItem->Index());
    }
    TGridPageFull full;
    // The callback is given only for limited pages; it records that rows were left over and the
    // node of the last row that fitted.
    if (Page.Limited)
        full = [&](bool, int, TAxisContentItem* Last) {
            Out.Full = true;
            Out.LastGridNode = ComPtr<TkvDataEntity_GridTreeNode>(TkvGrid::NodeOfItem(Last));
        };
    TkvGridPrinting::Print(State, grid, DC, Out.Rows, full, Page.PageHeight, Page.PageWidth, Height, Width,
                           m_r.theTreewidth, Page.RowCount, startCell, m_r.yScale, m_r.xScale, GridTop, X);
    // The printed height includes the header, which lies beside the scale. Removing the scaled
    // header leaves only the rows below the scale, never less than 0.
    Height = std::max(0, Height - RoundPixel(header * m_r.yScale));
}

void TGanttPrintJob::PrintPage(HDC DC, const TPageRequest& Page, TPageResult& Out) {
    TPoint origin;
    GetViewportOrgEx(DC, &origin);
    // Every part lands relative to the origin the host gave the DC.
    const int X = m_r.X + origin.X, Y = m_r.Y + origin.Y;
    const double xs = m_r.xScale, ys = m_r.yScale;
    TkvDateScaler* scaler = m_gant->DateScaler();
    TkvOffscreenPaint_GA* ga = m_gant->GA();
    TkvGrid* grid = m_gant->Grid();
    // Every value changed by the page is saved here and put back by restore.
    const TDateTime oldStart = scaler->Start(), oldStop = scaler->Stop();
    const TRect scalerBounds = scaler->BoundsRect(), gaBounds = ga->BoundsRect();
    const int oldOffset = m_gant->PrintPageOffsetY;
    // The flags tell restore which changes were actually made, so it undoes only the steps that
    // were reached.
    bool bracket = false, gridInPrint = false, rangeSet = false;
    TGridPrintState gridState;

    // Restore runs roughly in reverse order of the changes; each undo is its own step, so every
    // one is attempted even when another fails.
    auto restore = [&](TRestoreSteps& steps) {
        steps.Step([&] {
            ga->ApplyBoundsRect(gaBounds);
            m_gant->PrintPageOffsetY = oldOffset;
        });
        steps.Step([&] { TkvGridPrinting::Restore(gridState); });
        if (rangeSet) steps.Step([&] { SetScalerRange(scaler, oldStart, oldStop); });
        steps.Step([&] { scaler->ApplyBoundsRect(scalerBounds); });
        if (gridInPrint) steps.Step([&] { grid->EndPrint(); });
        if (bracket) steps.Step([&] { m_gant->EndUpdate(); });
        steps.Step([&] { scaler->Invalidate(); });
        if (m_gridMode)
            steps.Step([&] {
                grid->DoTopLeftChanged();
                ga->Invalidate();
            });
    };

    TRestoreSteps steps;
    steps.Step([&] {
        // The flag is set before the call, so a range change that fails halfway still gets the old
        // range put back.
        rangeSet = true;
        SetScalerRange(scaler, m_r.theStartDate, m_r.theStopDate);
        m_gant->BeginUpdate();
        bracket = true;
        // The scale keeps its top left and takes the requested length and height in screen pixels.
        scaler->ApplyBoundsRect(TRect{scalerBounds.Left, scalerBounds.Top,
                                      scalerBounds.Left + m_r.thePixLengthOfScale,
                                      scalerBounds.Top + m_r.thePixHeightOfScale});
        scaler->RebuildMarks();
        TDoLater::RunQueue();
        if (grid) {
            grid->BeginPrint();
            gridInPrint = true;
        }

        int leftWidth = 0, leftHeight = 0, gridTop = 0;
        TTreeNode* treeStart = nullptr;
        // The Gantt area and the rows of the left part start below the scale, in device pixels.
        const int areaTop = RoundPixel(ys * m_r.thePixHeightOfScale) + Y;
        if (m_gridMode) {
            PrintLeftGrid(DC, Page, X, Y, leftWidth, leftHeight, gridTop, Out, gridState);
        } else {
            m_gant->TreeView()->SyncNow();
            treeStart = Page.TreeStart ? Page.TreeStart->Node() : m_gant->TreeView()->Items().GetFirstNode();
            // A start row the page handler took out of the tree ends the print.
            if (Page.TreeStart && !treeStart) throw Exception("The page's first row has left the tree");
            int rows = Page.RowCount;
            TTreeNode* last = nullptr;
            // The rows wanted go in, and the rows printed come back.
            m_tree->Print(DC, leftHeight, leftWidth, rows, treeStart, m_r.theTreewidth, ys, xs, areaTop, X,
                          Page.Limited ? Page.PageHeight : -1, last, Out.Full);
            Out.LastTreeNode =
                ComPtr<TkvDataEntity_Tree>(last ? static_cast<TkvDataEntity_Tree*>(last->Data()) : nullptr);
            Out.Rows = rows;
        }

        const int areaLeft = RoundPixel(m_r.theTreewidth * xs) + X;
        scaler->PaintToHdc(DC, areaLeft, Y, xs, ys, true);

        // The Gantt area is as wide as the scale and as tall as the left part in screen pixels.
        // Example: 400 device pixels at ys 2 give 200.
        ga->ApplyBoundsRect(TRect{gaBounds.Left, gaBounds.Top, gaBounds.Left + m_r.thePixLengthOfScale,
                                  gaBounds.Top + RoundPixel(leftHeight / ys)});
        if (m_gridMode) {
            // The offset is about the scaled header height: with the numbers above, 80 − 40 = 40.
            m_gant->PrintPageOffsetY = areaTop - gridTop;
        } else {
            // In tree mode the offset is the start node's top in the view, in screen pixels.
            m_gant->PrintPageOffsetY = treeStart ? treeStart->DisplayRect(false).Top : 0;
        }
        // A page with no rows paints no Gantt area.
        if (leftHeight > 0) ga->PaintToHdc(DC, areaLeft, areaTop, xs, ys, true);

        Out.UsedWidth = RoundPixel(m_r.thePixLengthOfScale * xs) + leftWidth;
        Out.UsedHeight = RoundPixel(m_r.thePixHeightOfScale * ys) + leftHeight;
    });
    // Restore runs whether or not the page failed; the first failure is then rethrown.
    restore(steps);
    steps.Rethrow();
}

} // namespace

// Each call builds a new job, so no state carries from one print to the next.
void TkvPrintGantt::PrintTreeMode(TkvGant_ComBasic* theGant, const TPrintToHdcRequest& Request,
                                  int& theUsedWidth, int& theUsedHeight) {
    TGanttPrintJob(theGant, Request, false).Run(theUsedWidth, theUsedHeight);
}

void TkvPrintGantt::PrintGridMode(TkvGant_ComBasic* theGant, const TPrintToHdcRequest& Request,
                                  int& theUsedWidth, int& theUsedHeight) {
    TGanttPrintJob(theGant, Request, true).Run(theUsedWidth, theUsedHeight);
}

} // namespace kv
