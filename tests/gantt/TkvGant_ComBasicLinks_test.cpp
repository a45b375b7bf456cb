// Links: their routes between two rectangles, which of them the paint shows,
// their life with the items they join, their members by name, the user-drawn
// style and the dependency drag that asks for one.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gantt/DrawLinkLine.h"
#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Math.h"
#include "tests/gantt/GantRowsFixture.h"

namespace kv::test {
namespace {

// All test links use this one colour, so that PathOf can pick their lines out of a recording.
constexpr TColor kLink = 0x3060C0;

// The path a recording shows for one colour: the lines joined end to end.
std::vector<TPoint> PathOf(const std::vector<RecordedPrimitive>& list, TColor color) {
    // LineTo segments that continue from the last point extend the path, and a segment that does
    // not continue adds its own start point first. Segments 200,30→249,30 and 249,30→249,72 give
    // 200,30 / 249,30 / 249,72.
    std::vector<TPoint> path;
    for (const RecordedPrimitive& p : list) {
        if (p.type != PrimitiveType::LineTo || p.pen.lopnColor != color) continue;
        if (path.empty() || path.back() != p.points[0]) path.push_back(p.points[0]);
        path.push_back(p.points[1]);
    }
    return path;
}

// Filled arrow heads are recorded as polygons; this keeps only those.
std::vector<RecordedPrimitive> Polygons(const std::vector<RecordedPrimitive>& list) {
    std::vector<RecordedPrimitive> found;
    for (const RecordedPrimitive& p : list)
        if (p.type == PrimitiveType::Polygon) found.push_back(p);
    return found;
}

} // namespace

// ---- Routes between two rectangles ----

TEST(LinkRoutes, EachOptionAndStyleTakesItsPath) {
    // The centre rows are y 30 and 72. The middle of the gap is 200 + (299-200)/2 = 249,
    // integer-divided; towards the earlier item it is 100 - (100-51)/2 = 76.
    const TRect owner{100, 20, 200, 40}, target{300, 62, 400, 82}, earlier{0, 62, 50, 82};
    struct Case {
        const char* what;
        TRect r2;
        bool sameRow;
        TLinkStyle style;
        TLinkStartFinishOption option;
        std::vector<TPoint> path; // the line, then an outlined head
        std::vector<TPoint> filledHead;
    } cases[] = {
        {"normal, to a later item",
         target,
         false,
         tlsDefault,
         tlsfNormal,
         {{200, 30}, {249, 30}, {249, 72}, {299, 72}, {296, 69}, {296, 75}, {299, 72}},
         {}},
        {"normal, to an earlier item: from the start, head pointing left",
         earlier,
         false,
         tlsDefault,
         tlsfNormal,
         {{100, 30}, {76, 30}, {76, 72}, {51, 72}, {54, 69}, {54, 75}, {51, 72}},
         {}},
        {"project style between rows",
         target,
         false,
         tlsMSProject,
         tlsfNormal,
         {{200, 30}, {306, 30}, {306, 58}},
         {{306, 61}, {303, 58}, {309, 58}}},
        {"project style within one row is the default style",
         target,
         true,
         tlsMSProject,
         tlsfNormal,
         {{200, 30}, {249, 30}, {249, 72}, {299, 72}, {296, 69}, {296, 75}, {299, 72}},
         {}},
        {"start to start, 7 px left of the earlier start",
         target,
         false,
         tlsDefault,
         tlsfSS,
         {{100, 30}, {93, 30}, {93, 72}, {300, 72}, {297, 69}, {297, 75}, {300, 72}},
         {}},
        {"start to finish",
         target,
         false,
         tlsDefault,
         tlsfSF,
         {{100, 30}, {249, 30}, {249, 72}, {399, 72}, {396, 69}, {396, 75}, {399, 72}},
         {}},
        {"finish to start",
         target,
         false,
         tlsDefault,
         tlsfFS,
         {{200, 30}, {249, 30}, {249, 72}, {299, 72}, {296, 69}, {296, 75}, {299, 72}},
         {}},
        {"finish to finish",
         target,
         false,
         tlsDefault,
         tlsfFF,
         {{200, 30}, {299, 30}, {299, 72}, {399, 72}, {396, 69}, {396, 75}, {399, 72}},
         {}},
        {"finish to finish, project style: shifted back by the arrow",
         target,
         false,
         tlsMSProject,
         tlsfFF,
         {{200, 30}, {400, 30}, {400, 58}},
         {{400, 61}, {397, 58}, {403, 58}}},
    };
    // One link serves every case; only its StartFinishOption changes between cases.
    TkvDataEntity_Link* link = new TkvDataEntity_Link();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        link->StartFinishOption = k.option;
        TLinkEnds ends = LinkEndPoints(owner, k.r2, k.sameRow, k.style, k.option);
        // A recording DC keeps the drawing primitives, so the points can be compared exactly.
        HDC dc = CreateRecordingDC();
        TCanvas canvas(dc);
        DrawLinkLine(ends.Start, ends.Stop, link, 0, kLink, ends.Style, canvas);
        const auto& list = dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Primitives();
        EXPECT_EQ(PathOf(list, kLink), k.path);
        std::vector<RecordedPrimitive> polygons = Polygons(list);
        if (k.filledHead.empty()) {
            EXPECT_TRUE(polygons.empty());
        } else {
            ASSERT_EQ(polygons.size(), 1u);
            EXPECT_EQ(polygons[0].points, k.filledHead);
            EXPECT_EQ(polygons[0].brush.lbColor, kLink);
        }
        // The canvas is detached from the DC before the DC is deleted.
        canvas.SetHandle(0);
        DeleteDC(dc);
    }
    link->DetachAndFree();
}

TEST(LinkRoutes, PixelsOfTheDrawnRoutesAtPenWidthsZeroAndThree) {
    // Here real pixels are drawn into a 420×100 bitmap, so pen width and head fill can be checked.
    HBITMAP bitmap = CreateBitmap(420, 100);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, bitmap);
    TCanvas canvas(dc);
    auto clear = [&] {
        canvas.Brush().SetColor(clWhite);
        canvas.FillRect({0, 0, 420, 100});
    };
    clear();
    TLinkEnds ends = LinkEndPoints({100, 20, 200, 40}, {300, 62, 400, 82}, false, tlsDefault, tlsfNormal);
    // Pen width 0 draws one pixel wide; no link object is needed for the drawing itself.
    DrawLinkLine(ends.Start, ends.Stop, nullptr, 0, kLink, tlsDefault, canvas);
    for (TPoint p : {TPoint{220, 30}, {249, 50}, {280, 72}, {296, 70}, {297, 72}})
        EXPECT_EQ(GetPixel(dc, p.X, p.Y), static_cast<COLORREF>(kLink)) << p.X << "," << p.Y;
    // One pixel wide, and the outlined head is hollow.
    EXPECT_EQ(GetPixel(dc, 220, 31), static_cast<COLORREF>(clWhite));
    EXPECT_EQ(GetPixel(dc, 250, 50), static_cast<COLORREF>(clWhite));

    clear();
    ends = LinkEndPoints({100, 20, 200, 40}, {300, 62, 400, 82}, false, tlsMSProject, tlsfNormal);
    DrawLinkLine(ends.Start, ends.Stop, nullptr, 3, kLink, tlsMSProject, canvas);
    // Three pixels wide along y 30 and x 306; the filled head below.
    for (TPoint p : {TPoint{250, 29}, {250, 30}, {250, 31}, {305, 45}, {307, 45}, {306, 60}})
        EXPECT_EQ(GetPixel(dc, p.X, p.Y), static_cast<COLORREF>(kLink)) << p.X << "," << p.Y;
    EXPECT_EQ(GetPixel(dc, 250, 34), static_cast<COLORREF>(clWhite));
    // The canvas pen goes back to width 1 after the 3 px drawing.
    EXPECT_EQ(canvas.Pen().Width(), 1) << "the pen's width comes back";
    canvas.SetHandle(0);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// ---- The chart's links ----

class GantLinksTest : public GantRowsTest {
protected:
    // Every link made here is coloured kLink, so that Drawn finds it.
    TkvDataEntity_Link* Link(TkvDataEntity_GantTime* from, TkvDataEntity_GantTime* to,
                             TLinkStartFinishOption option = tlsfNormal) {
        TkvDataEntity_Link* link = gant->AddLink();
        link->SetLinkOwner(from);
        link->SetLinkedTo(to);
        link->StartFinishOption = option;
        link->LinkColor = kLink;
        return link;
    }
    // What a paint of the Gantt area draws, at the given print factors.
    std::vector<RecordedPrimitive> Record(double ScaleX = 1, double ScaleY = 1) {
        HDC dc = CreateRecordingDC();
        gant->GA()->PaintToHdc(dc, 0, 0, ScaleX, ScaleY, true);
        std::vector<RecordedPrimitive> list = dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Primitives();
        DeleteDC(dc);
        return list;
    }
    std::vector<TPoint> Drawn() { return PathOf(Record(), kLink); }
    // Rows enough that the tree scrolls.
    std::vector<TkvDataEntity_Tree*> ManyRows(int n) {
        std::vector<TkvDataEntity_Tree*> nodes{a, b, c};
        while (static_cast<int>(nodes.size()) < n)
            nodes.push_back(Node(nullptr, "r" + std::to_string(nodes.size())));
        Paint();
        return nodes;
    }
};

TEST_F(GantLinksTest, ANewLinkHasNoEndsAndTheControlsDefaults) {
    // Style, colour and pen width are copied from the control's defaults when a link is made.
    gant->DefaultLinkStyle = tlsMSProject;
    gant->DefaultLinkColor = 0x123456;
    gant->DefaultLinkPenWidth = 2;
    TkvDataEntity_Link* link = gant->AddLink();
    EXPECT_EQ(gant->GetLinks()->Count(), 1);
    EXPECT_EQ(link->LinkOwner(), nullptr);
    EXPECT_EQ(link->LinkedTo(), nullptr);
    EXPECT_EQ(link->StartFinishOption, tlsfNormal);
    EXPECT_EQ(link->LinkStyle(), tlsMSProject);
    EXPECT_EQ(link->LinkColor, 0x123456);
    EXPECT_EQ(link->PenWidth, 2);
    // Adding, changing and deleting links repaints nothing.
    Paint();
    // Later invalidations are counted against this, to show that a link change and a link deletion
    // invalidate nothing.
    int invalidations = gant->GA()->InvalidateCount();
    link->DoInfoPush();
    gant->LinkList->Delete(0);
    EXPECT_EQ(gant->GA()->InvalidateCount(), invalidations);
}

TEST_F(GantLinksTest, TheChartDrawsTheRouteBetweenTheItemsAndLinkAtFindsIt) {
    TkvDataEntity_GantTime* from = Item(a, 2, 5);
    TkvDataEntity_GantTime* to = Item(c, 8, 10);
    TkvDataEntity_Link* link = Link(from, to);
    Paint();
    TRect r1 = gant->ItemRect(from), r2 = gant->ItemRect(to);
    int y1 = (r1.Top + r1.Bottom) / 2, y2 = (r2.Top + r2.Bottom) / 2;
    // The same midpoint rule as in the route table: halfway across the gap between the owner's
    // right edge and one pixel left of the target.
    int xm = r1.Right + (r2.Left - 1 - r1.Right) / 2;
    std::vector<TPoint> path = Drawn();
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(std::vector<TPoint>(path.begin(), path.begin() + 4),
              (std::vector<TPoint>{{r1.Right, y1}, {xm, y1}, {xm, y2}, {r2.Left - 1, y2}}));
    // LinkAt accepts a point 3 px from the vertical segment at xm, but not one 4 px away.
    EXPECT_EQ(gant->LinkAt(xm + 3, (y1 + y2) / 2), link);
    EXPECT_EQ(gant->LinkAt(xm + 4, (y1 + y2) / 2), nullptr);
    // The last drawn is found first.
    TkvDataEntity_Link* over = Link(from, to);
    Paint();
    EXPECT_EQ(gant->LinkAt(xm, y1 + 1), over);
}

TEST_F(GantLinksTest, PrintScaleDoublesTheArrowTheDetourAndTheOffscreenPlaces) {
    TkvDataEntity_GantTime* from = Item(a, 4, 5);
    TkvDataEntity_GantTime* to = Item(b, 6, 8);
    Link(from, to, tlsfSS);
    Paint();
    TRect r1 = gant->ItemRect(from);
    std::vector<TPoint> path = PathOf(Record(2, 2), kLink);
    // Four line points, then the three corners of the head.
    ASSERT_EQ(path.size(), 7u);
    // 7 px left of the earlier start, and a head 3 px deep, both doubled.
    EXPECT_EQ(path[1].X, RoundPixel(r1.Left * 2.0) - 14);
    EXPECT_EQ(path[4].X, path[3].X - 6);
}

TEST_F(GantLinksTest, LinkShowDecidesWhetherALinkWithAnEndOutOfViewIsDrawn) {
    // Sixty rows let the tree scroll; the owner is in row 1 and the target in row 2.
    std::vector<TkvDataEntity_Tree*> rows = ManyRows(60);
    TkvDataEntity_GantTime* from = Item(rows[1], 2, 4);
    TkvDataEntity_GantTime* to = Item(rows[2], 6, 8);
    Link(from, to);
    struct Case {
        TLinkShow show;
        int topRow;
        bool drawn;
    } cases[] = {
        {lsOneEndVisible, 0, true},   {lsBothEndsVisible, 0, true},  {lsAlways, 0, true},
        {lsOneEndVisible, 2, true},   {lsBothEndsVisible, 2, false}, {lsAlways, 2, true},
        {lsOneEndVisible, 10, false}, {lsAlways, 10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.show) + " from row " + std::to_string(k.topRow));
        gant->SetLinkShow(k.show);
        gant->TreeView()->SetTopItem(gant->TreeView()->VisibleRow(k.topRow));
        Paint();
        EXPECT_EQ(!Drawn().empty(), k.drawn);
    }
}

TEST_F(GantLinksTest, WithLsAlwaysATargetScrolledOutGetsTheStubBesideTheOwner) {
    std::vector<TkvDataEntity_Tree*> rows = ManyRows(60);
    TkvDataEntity_GantTime* from = Item(rows[3], 6, 8);
    TkvDataEntity_GantTime* to = Item(rows[1], 10, 12);
    Link(from, to);
    gant->SetLinkShow(lsAlways);
    gant->TreeView()->SetTopItem(gant->TreeView()->VisibleRow(2));
    Paint();
    // The owner in row 3 is shown, and the target in row 1 is scrolled out above the view.
    TRect r1 = gant->ItemRect(from);
    ASSERT_NE(r1.Top, -1);
    // The stand-in lies left of the owner by its width plus 10: the link
    // runs from the owner's start to the stand-in's right end.
    int y = (r1.Top + r1.Bottom) / 2;
    std::vector<TPoint> path = Drawn();
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(path[0], (TPoint{r1.Left, y}));
    EXPECT_EQ(path[3], (TPoint{r1.Left - 10 + 1, y}));
}

TEST_F(GantLinksTest, ACollapsedOrHiddenEndAndTheTimeTestHideTheLink) {
    TkvDataEntity_Tree* child = Node(a, "child");
    // The child row is shown only while a is expanded.
    a->SetExpanded(true);
    TkvDataEntity_GantTime* from = Item(b, 2, 4);
    TkvDataEntity_GantTime* to = Item(child, 6, 8);
    Link(from, to);
    gant->SetLinkShow(lsAlways);
    Paint();
    EXPECT_FALSE(Drawn().empty());
    a->SetExpanded(false);
    Paint();
    EXPECT_TRUE(Drawn().empty()) << "a collapsed end hides the link even with lsAlways";
    a->SetExpanded(true);

    // The owner runs over days 2–4 and the target over days 6–8. A view lying wholly after the
    // owner's stop and the target's start, or wholly before both, hides the link; a view between
    // them still shows it.
    struct Case {
        const char* what;
        double first, last;
        bool drawn;
    } cases[] = {
        {"both ends in view", 0, 20, true},
        {"the view after the owner's stop and the target's start", 9, 30, false},
        {"the view before both", -30, 1, false},
        {"the view between the two", 4.5, 5.5, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetRange(Day0 + k.first, Day0 + k.last);
        Paint();
        EXPECT_EQ(!Drawn().empty(), k.drawn);
    }
}

// Links are y→z, x→y, x→x, z→y and y→x. Removing x must remove the three links that touch x, with
// the self link counted once, and leave the other two in order.
TEST_F(GantLinksTest, DeletingAnItemDeletesItsLinksInDescendingOrderAndASelfLinkOnce) {
    TkvDataEntity_GantTime* x = Item(a, 2, 4);
    TkvDataEntity_GantTime* y = Item(b, 6, 8);
    TkvDataEntity_GantTime* z = Item(c, 9, 10);
    TkvDataEntity_Link* keep = Link(y, z);
    Link(x, y);
    Link(x, x);
    TkvDataEntity_Link* keep2 = Link(z, y);
    Link(y, x);
    gant->RemoveTimeItem(x);
    ASSERT_EQ(gant->LinkList->Count(), 2);
    EXPECT_EQ(gant->LinkList->GetItem(0), keep);
    EXPECT_EQ(gant->LinkList->GetItem(1), keep2);
    // y's index keeps only its live links.
    EXPECT_EQ(y->Links.Links().size(), 2u);
}

TEST_F(GantLinksTest, AHeldLinkReadsEmptyEndsOnceItsItemIsFreed) {
    TkvDataEntity_GantTime* x = Item(a, 2, 4);
    TkvDataEntity_GantTime* y = Item(b, 6, 8);
    TkvDataEntity_Link* link = Link(x, y);
    // The held interface keeps the link alive after it leaves the list.
    ComPtr<IkvDataEntity_Link> held(link->LinkInterface());
    gant->LinkList->Delete(0);
    // Still in the chart's rows, so the detached link still names them.
    EXPECT_EQ(link->LinkOwner(), x);
    gant->RemoveTimeItem(x);
    gant->RemoveTimeItem(y);
    // Through the automation interface, a host reads null ends once both items are freed.
    Dispatch host(ComPtr<IDispatch>(held.Get()));
    EXPECT_TRUE(host.Get("LinkOwner").ToDispatch().Get() == nullptr);
    EXPECT_TRUE(host.Get("LinkedTo").ToDispatch().Get() == nullptr);
}

TEST_F(GantLinksTest, ALinkToAnItemMovedIntoAnotherChartIsNotDrawnAndForgetsTheItemWhenFreed) {
    TkvDataEntity_GantTime* x = Item(a, 2, 4);
    TkvDataEntity_GantTime* y = Item(b, 6, 8);
    ComPtr<TkvDataEntity_Link> link(Link(x, y));
    // A second chart on the same form; y is moved into layer 0 of one of its rows.
    auto* other = new TkvGant_ComBasic(form.get());
    other->SetParent(form.get());
    TGantRow* otherRow = other->TreeNodeToGantRow(other->TreeView()->AddEntity(nullptr));
    ASSERT_NE(otherRow, nullptr);
    y->ChangeOwner(otherRow->Layer(0), 0);
    Paint();
    EXPECT_TRUE(Drawn().empty());
    // The other chart deletes and frees the item; this chart's link must not
    // be left pointing at it.
    other->RemoveTimeItem(y);
    // Freeing y in the other chart clears this link's target.
    EXPECT_EQ(link->LinkedTo(), nullptr);
    Paint();
    EXPECT_TRUE(Drawn().empty());
    delete other;
}

TEST_F(GantLinksTest, MembersByNameRefuseWhatTheyCannotStore) {
    TkvDataEntity_GantTime* x = Item(a, 2, 4);
    TkvDataEntity_GantTime* y = Item(b, 6, 8);
    TkvDataEntity_Link* link = gant->AddLink();
    Dispatch host(ComPtr<IDispatch>(link->LinkInterface()));
    // Ends set by name take item interfaces, and the link then names the same items.
    host.Put("LinkOwner", Variant(static_cast<IDispatch*>(x->Interface2())));
    host.Put("LinkedTo", Variant(static_cast<IDispatch*>(y->Interface2())));
    EXPECT_EQ(link->LinkOwner(), x);
    EXPECT_EQ(link->LinkedTo(), y);
    host.Put("LinkStyle", Variant(int32_t{1}));
    host.Put("LinkColor", Variant(int32_t{0x00FF00}));
    EXPECT_EQ(host.Get("LinkStyle").ToInt(), 1);
    EXPECT_EQ(host.Get("LinkColor").ToInt(), 0x00FF00);

    auto message = [&](const char* name, Variant value) -> std::string {
        try {
            host.Put(name, value);
        } catch (const EOleException& e) {
            return e.what();
        }
        return "no error";
    };
    // Values that cannot be stored raise an EOleException with these messages, and the member
    // keeps its old value. The checks cover an option of 5, a style of 3, and a link offered as an
    // item.
    EXPECT_EQ(message("StartFinishOption", Variant(int32_t{5})),
              "StartFinishOption 5 is not a start/finish option");
    EXPECT_EQ(message("LinkStyle", Variant(int32_t{3})), "LinkStyle 3 is not a link style");
    EXPECT_EQ(message("LinkOwner", Variant(static_cast<IDispatch*>(link->LinkInterface()))), "Type mismatch");
    EXPECT_EQ(link->StartFinishOption, tlsfNormal);
    EXPECT_EQ(link->LinkStyle(), tlsMSProject);
    EXPECT_EQ(link->LinkOwner(), x);

    // An item of another chart is refused.
    auto* other = new TkvGant_ComBasic(form.get());
    other->SetParent(form.get());
    // An item made by another chart is refused as a target, and the target stays y.
    TkvDataEntity_GantTime* foreign = other->AddGantTime(other->TreeView()->AddEntity(nullptr), 0);
    EXPECT_EQ(message("LinkedTo", Variant(static_cast<IDispatch*>(foreign->Interface2()))),
              "The time item belongs to another Gantt chart");
    EXPECT_EQ(link->LinkedTo(), y);
    delete other;
}

TEST_F(GantLinksTest, OnlyStartFinishOptionRepaints) {
    TkvDataEntity_GantTime* x = Item(a, 2, 4);
    // The target is left null; only the repaints are counted in this test.
    TkvDataEntity_Link* link = Link(x, nullptr);
    Dispatch host(ComPtr<IDispatch>(link->LinkInterface()));
    Paint();
    int invalidations = gant->GA()->InvalidateCount();
    host.Put("LinkColor", Variant(int32_t{0x00FF00}));
    host.Put("LinkStyle", Variant(int32_t{1}));
    EXPECT_EQ(gant->GA()->InvalidateCount(), invalidations);
    // Only this member invalidates the area; 3 is stored as tlsfFS.
    host.Put("StartFinishOption", Variant(int32_t{3}));
    EXPECT_GT(gant->GA()->InvalidateCount(), invalidations);
    EXPECT_EQ(link->StartFinishOption, tlsfFS);
}

TEST_F(GantLinksTest, UserDrawnLinksGoToTheHandlerWhichMayDeleteWhatIsDrawn) {
    TkvDataEntity_GantTime* x = Item(a, 2, 4);
    TkvDataEntity_GantTime* y = Item(b, 6, 8);
    TkvDataEntity_GantTime* z = Item(c, 9, 12);
    TkvDataEntity_Link* first = Link(x, y);
    // User-drawn links are left to the handler, so with no handler nothing is drawn.
    first->SetLinkStyle(tlsUserDraw);
    Link(y, z)->SetLinkStyle(tlsUserDraw);
    Paint();
    EXPECT_TRUE(Drawn().empty()) << "no handler, nothing drawn";

    std::vector<std::pair<TPoint, TPoint>> calls;
    gant->OnUserDrawLinks = TOnUserDrawLinks::Closure(
        [&](TkvGant_ComBasic*, TkvDataEntity_Link* link, TCanvas* canvas, TPoint start, TPoint stop) {
            ASSERT_NE(canvas, nullptr);
            calls.push_back({start, stop});
            // The handler deletes the other link's target and this link.
            if (link == first) {
                gant->RemoveTimeItem(z);
                gant->LinkList->Remove(link);
            }
        });
    Paint();
    ASSERT_EQ(calls.size(), 1u);
    TRect r1 = gant->ItemRect(x), r2 = gant->ItemRect(y);
    // The handler gets the owner's right-middle point and the target's left-middle point.
    EXPECT_EQ(calls[0].first, (TPoint{r1.Right, (r1.Top + r1.Bottom) / 2}));
    EXPECT_EQ(calls[0].second, (TPoint{r2.Left, (r2.Top + r2.Bottom) / 2}));
    EXPECT_EQ(gant->LinkList->Count(), 0);
}

TEST_F(GantLinksTest, ADependencyDragEndsInALinkTheNextPaintShows) {
    TkvDataEntity_GantTime* first = Item(a, 2, 5);
    TkvDataEntity_GantTime* second = Item(c, 8, 12);
    // The control only reports the dependency; this handler is the one that makes the link.
    gant->OnDependencyAction = TOnDependencyAction::Closure([&](TkvDataEntity* f, TkvDataEntity* s) {
        TkvDataEntity_Link* link = gant->AddLink();
        link->SetLinkOwner(dynamic_cast<TkvDataEntity_GantTime*>(f));
        link->SetLinkedTo(dynamic_cast<TkvDataEntity_GantTime*>(s));
        link->LinkColor = kLink;
    });
    Paint();
    gant->SetStickyMode(smDependency);
    TRect r1 = gant->ItemRect(first), r2 = gant->ItemRect(second);
    // The drag starts on the first item, passes over row b, and is released on the second item in
    // row c.
    Headless::MouseDown(At(*gant->GA(), r1.Left + 5, Mid(a)));
    Headless::Pump();
    Headless::MouseMove(At(*gant->GA(), r2.Left + 5, Mid(b)));
    Headless::Pump();
    Headless::MouseMove(At(*gant->GA(), r2.Left + 5, Mid(c)));
    Headless::Pump();
    Headless::MouseUp(At(*gant->GA(), r2.Left + 5, Mid(c)));
    Headless::Pump();
    ASSERT_EQ(gant->LinkList->Count(), 1);
    Paint();
    // One pixel left of the target's left edge is where the link's route arrives.
    EXPECT_NE(gant->LinkAt(r2.Left - 1, (r2.Top + r2.Bottom) / 2), nullptr);
    EXPECT_FALSE(Drawn().empty());
}

// ---- Grid mode ----

class GantGridLinksTest : public GantLinksTest {
protected:
    // One 60 px column carries the tree button. Sixty root nodes give the grid enough rows to
    // scroll.
    void SetUp() override {
        GantLinksTest::SetUp();
        grid = gant->Grid();
        TkvGrid_Column* column = grid->AddColumn();
        column->SetWidth(60);
        grid->Columns().Items(0)->SetTreeButton(true);
        grid->ApplyColumns();
        gant->SetUseGridNotTree(true);
        Headless::Pump();
        for (int i = 0; i < 60; ++i)
            nodes.push_back(static_cast<TkvDataEntity_GridTreeNode*>(grid->GridTree()->RootList()->Add()));
        Paint();
    }
    // Places an item in the row of the grid node with the given index; from and to are days after
    // Day0.
    TkvDataEntity_GantTime* GridItem(int row, double from, double to) {
        TkvDataEntity_GantTime* item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(nodes[row]), 0);
        item->Start = Day0 + from;
        item->Stop = Day0 + to;
        item->DoInfoPush();
        return item;
    }
    TkvGrid* grid = nullptr;
    std::vector<TkvDataEntity_GridTreeNode*> nodes;
};

TEST_F(GantGridLinksTest, AnEndOutOfViewLiesTenPixelsAboveOrBelowTheArea) {
    TkvDataEntity_GantTime* above = GridItem(1, 2, 4);
    TkvDataEntity_GantTime* inView = GridItem(12, 6, 8);
    TkvDataEntity_GantTime* below = GridItem(55, 10, 12);
    gant->SetLinkShow(lsAlways);
    Link(above, inView);
    // Ten data rows are scrolled out, so row 1 is above the view and row 12 is within it.
    grid->Root().SetTopRow(grid->Root().FixedRows() + 10);
    Paint();
    std::vector<TPoint> path = Drawn();
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[0].Y, -10);
    // The end above the view keeps the x of the owner's stop.
    EXPECT_EQ(path[0].X, gant->DateScaler()->DateToPixel(above->Stop));
    // A print scales that place as it scales the items.
    std::vector<TPoint> printed = PathOf(Record(2, 2), kLink);
    ASSERT_GE(printed.size(), 2u);
    // A print at scale 2 doubles that x, as it does for the items.
    EXPECT_EQ(printed[0].X, RoundPixel(gant->DateScaler()->DateToPixel(above->Stop) * 2.0));

    gant->LinkList->Clear();
    Link(inView, below);
    Paint();
    path = Drawn();
    ASSERT_GE(path.size(), 4u);
    // An end below the view lies 10 px under the area's bottom.
    EXPECT_EQ(path[3].Y, gant->GA()->Height() + 10);

    // Both ends out of view, on either side: the link crosses the area.
    gant->LinkList->Clear();
    Link(above, below);
    Paint();
    EXPECT_FALSE(Drawn().empty());
    gant->SetLinkShow(lsOneEndVisible);
    Paint();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(GantGridLinksTest, AnEndAboveTheViewLiesAboveItUnderAHeaderAndWhenItsRowIsUnloaded) {
    // Rows enough that those far above the view can be let go by the grid.
    for (int i = 0; i < 3000; ++i)
        nodes.push_back(static_cast<TkvDataEntity_GridTreeNode*>(grid->GridTree()->RootList()->Add()));
    grid->OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
        [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
    gant->SetLinkShow(lsAlways);
    struct Case {
        const char* what;
        bool header;
        int top;
    } cases[] = {
        {"a loaded row, no header", false, 10},
        {"a loaded row under a header", true, 10},
        {"an unloaded row under a header", true, 2900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gant->LinkList->Clear();
        gant->SetGrid_HasHeaders(c.header);
        TkvDataEntity_GantTime* above = GridItem(1, 2, 4);
        TkvDataEntity_GantTime* inView = GridItem(c.top + 2, 6, 8);
        Link(above, inView);
        grid->Root().SetTopRow(grid->Root().FixedRows() + c.top);
        grid->Root().YAxis().UnloadFar();
        Paint();
        std::vector<TPoint> path = Drawn();
        ASSERT_GE(path.size(), 2u);
        EXPECT_EQ(path[0].Y, -10);
        gant->RemoveTimeItem(above);
        gant->RemoveTimeItem(inView);
    }
    // At a top row of 2900, row 1 is far enough away to be unloaded, which shows that the last
    // case really met an unloaded row.
    EXPECT_EQ(nodes[1]->RowItem, nullptr) << "the last case's row is not unloaded";
}

// The paint reaches the links through an index of where they run. Whatever
// moved since it was built, it must draw and report exactly what a walk over
// every link does, in the same order.
TEST_F(GantGridLinksTest, TheIndexedPaintShowsWhatAWalkOverEveryLinkShows) {
    // A fixed seed keeps the steps repeatable. below(n) picks an index in [0, n).
    std::mt19937 rng(2026);
    auto below = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<TkvDataEntity_GridTreeNode*> all = nodes;
    // Forty child rows go under random parents, and each parent is expanded so that its children
    // are shown.
    for (int i = 0; i < 40; ++i) {
        TkvDataEntity_GridTreeNode* parent = all[below(all.size())];
        all.push_back(static_cast<TkvDataEntity_GridTreeNode*>(parent->ChildList()->Add()));
        parent->SetExpanded(true);
    }
    std::vector<TkvDataEntity_GantTime*> items;
    for (TkvDataEntity_GridTreeNode* node : all) {
        TkvDataEntity_GantTime* item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0);
        item->Start = Day0 + static_cast<double>(below(30));
        item->Stop = item->Start + 1 + static_cast<double>(below(5));
        item->DoInfoPush();
        items.push_back(item);
    }
    // User-drawn links are included so that the handler's calls are compared as well as the lines.
    const TLinkStyle styles[] = {tlsDefault, tlsMSProject, tlsUserDraw};
    for (int i = 0; i < 160; ++i) {
        TkvDataEntity_Link* link = Link(items[below(items.size())], items[below(items.size())],
                                        static_cast<TLinkStartFinishOption>(below(5)));
        link->SetLinkStyle(styles[below(3)]);
        // Each link has its own colour, so that a line in the output names its link.
        link->LinkColor = static_cast<TColor>(0x100000 + i);
    }
    gant->SetLinkShow(lsAlways);
    std::ostringstream calls;
    gant->OnUserDrawLinks = TOnUserDrawLinks::Closure(
        [&](TkvGant_ComBasic*, TkvDataEntity_Link* link, TCanvas*, TPoint start, TPoint stop) {
            calls << link->LinkColor << ' ' << start.X << ',' << start.Y << ' ' << stop.X << ',' << stop.Y
                  << '\n';
        });
    // The lines and the handler's calls of one screen paint of the links.
    auto paintLinks = [&](bool walkAll) {
        // The hook makes DrawLinks walk every link instead of using the index; it is cleared again
        // after the paint.
        TkvGant_ComBasic::TestHookWalkAllLinks = walkAll;
        calls.str("");
        HDC dc = CreateRecordingDC();
        {
            TCanvas canvas(dc);
            gant->DrawLinks(canvas);
            canvas.SetHandle(0);
        }
        std::ostringstream out;
        // Every primitive is written as its type, pen colour and points, followed by the handler's
        // calls, so that the order counts in the comparison.
        for (const RecordedPrimitive& p : dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Primitives()) {
            out << static_cast<int>(p.type) << ' ' << p.pen.lopnColor;
            for (TPoint q : p.points)
                out << ' ' << q.X << ',' << q.Y;
            out << '\n';
        }
        DeleteDC(dc);
        TkvGant_ComBasic::TestHookWalkAllLinks = false;
        return out.str() + calls.str();
    };
    int shown = 0;
    // Rows move often and links change seldom, so that an index left out
    // of date by a move would be asked before a link change renews it.
    const int kinds[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 7};
    for (int step = 0; step < 100; ++step) {
        std::string what;
        auto& roots = *grid->GridTree()->RootList();
        switch (kinds[below(std::size(kinds))]) {
        case 0: {
            TkvDataEntity_GridTreeNode* node = all[below(all.size())];
            node->SetExpanded(!node->Expanded());
            what = "collapse or expand";
            break;
        }
        case 1:
            grid->Root().SetTopRow(grid->Root().FixedRows() + static_cast<int>(below(60)));
            what = "scroll";
            break;
        case 2:
            roots.Move(static_cast<int>(below(static_cast<size_t>(roots.Count()))),
                       static_cast<int>(below(static_cast<size_t>(roots.Count()))));
            what = "move a row";
            break;
        case 3: {
            TkvDataEntity_GridTreeNode* node = all[below(all.size())];
            TkvDataEntity_GridTreeNode* parent = all[below(all.size())];
            // The move is skipped when parent lies inside node's own subtree.
            if (!node->Contains(parent)) node->ChangeOwner(parent->ChildList(), 0);
            what = "move a row under another";
            break;
        }
        case 4: {
            TkvDataEntity_GantTime* item = items[below(items.size())];
            TGantRow* row = gant->RowList->FindRowFromGridNode(all[below(all.size())]);
            // The node may have no Gantt row, or the item may already be in that row; either way
            // the item stays where it is.
            if (row && item->Row() != row) item->ChangeOwner(row->Layer(0), 0);
            what = "move an item to another row";
            break;
        }
        case 5: {
            auto* link = static_cast<TkvDataEntity_Link*>(gant->LinkList->GetItem(
                static_cast<int>(below(static_cast<size_t>(gant->LinkList->Count())))));
            link->SetLinkedTo(items[below(items.size())]);
            link->SetLinkStyle(styles[below(3)]);
            what = "change a link's target and style";
            break;
        }
        case 6:
            gant->LinkList->Delete(static_cast<int>(below(static_cast<size_t>(gant->LinkList->Count()))));
            what = "delete a link";
            break;
        case 7: {
            // A new row, in the middle of the tree, sometimes with a linked item.
            TkvDataEntity_GridTreeNode* parent = below(2) ? all[below(all.size())] : nullptr;
            TkvDataList* list = parent ? static_cast<TkvDataList*>(parent->ChildList()) : &roots;
            auto* node = static_cast<TkvDataEntity_GridTreeNode*>(
                list->Insert(static_cast<int>(below(static_cast<size_t>(list->Count()) + 1))));
            all.push_back(node);
            if (below(2)) {
                TkvDataEntity_GantTime* item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0);
                item->Start = Day0 + static_cast<double>(below(30));
                item->Stop = item->Start + 2;
                item->DoInfoPush();
                items.push_back(item);
                Link(items[below(items.size())], item)->LinkColor = static_cast<TColor>(0x200000 + step);
            }
            what = "insert a row";
            break;
        }
        }
        // A paint after each step brings the layout up to date, and then both ways of painting the
        // links are compared.
        Paint();
        const std::string indexed = paintLinks(false);
        ASSERT_EQ(indexed, paintLinks(true)) << "step " << step << ": " << what;
        shown += indexed.empty() ? 0 : 1;
    }
    // At least half of the steps must draw some link; otherwise equal outputs would prove little.
    EXPECT_GT(shown, 50) << "the steps must show links to compare";
}

} // namespace kv::test
