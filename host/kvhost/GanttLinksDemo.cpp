/*
 * Builds the two link-focused charts of the gantt demo, each owned by the given form and filled
 * between BeginUpdate and EndUpdate. NewLinksGantt adds two tree rows per entry of a local table
 * of link kinds, puts one dated item on each row and links the owner row's item to the target
 * row's with that kind's style, start/finish option and colour; one kind is drawn by
 * UserLinkDrawing through OnUserDrawLinks. NewPeerGantt switches the chart to a four-column grid
 * and chains pseudo-random items row by row with finish-to-start links, then sets the date
 * scaler's start and scale.
 */
#include "host/kvhost/GanttLinksDemo.h"

#include <cstdint>

#include "gantt/TGantRow.h"
#include "grid/TkvGridTree.h"
#include "host/kvhost/GanttDemo.h"
#include "platform/gdi/ImageList.h"
#include "platform/rtl/DateTime.h"

using namespace kv;

namespace kvhost {

namespace {

// A handler-drawn link: a straight dashed-looking run of dots between its points.
struct UserLinkDrawing : TObject {
    // Draws 13 dots, from i = 0 to 12 inclusive, each a 5-by-5 ellipse centred on a point spaced
    // evenly from start to stop by integer division. For example, start.X 0 and stop.X 120 give x
    // = 0, 10, 20 … 120, so both end points get a dot. Pen and brush both take the link's own
    // colour.
    void Draw(TkvGant_ComBasic*, TkvDataEntity_Link* link, TCanvas* canvas, TPoint start, TPoint stop) {
        canvas->Pen().SetColor(link->LinkColor);
        canvas->Brush().SetStyle(bsSolid);
        canvas->Brush().SetColor(link->LinkColor);
        const int steps = 12;
        for (int i = 0; i <= steps; ++i) {
            int x = start.X + (stop.X - start.X) * i / steps;
            int y = start.Y + (stop.Y - start.Y) * i / steps;
            canvas->Ellipse(x - 2, y - 2, x + 3, y + 3);
        }
    }
};

} // namespace

TkvGant_ComBasic* NewLinksGantt(TForm& form) {
    // Static, so the object bound into OnUserDrawLinks below stays valid for as long as the
    // program runs.
    static UserLinkDrawing userDrawing;
    auto* gant = new TkvGant_ComBasic(&form); // freed by the form
    gant->SetParent(&form);
    gant->SetAlign(alClient);
    gant->SetTreeWidth(170);
    gant->SetMaxLevelsTree(1);
    gant->SetGantBackColor(kGanttDemoBack);
    gant->SetGantPyjamasColor(kGanttDemoPyjamas);
    gant->OnUserDrawLinks = TOnUserDrawLinks(&userDrawing, &UserLinkDrawing::Draw);
    struct Kind {
        const char* name;
        TLinkStyle style;
        TLinkStartFinishOption option;
        int ownerStart, ownerDays, targetStart, targetDays;
        bool targetAbove;
        // Starts are day offsets from kGanttDemoFirstDay, and lengths are in days. "Normal, back
        // in time" puts the owner on days 7–10 and the target on days 1–4, so that link runs
        // backwards. targetAbove puts the target on the upper row of the pair.
        TColor color;
    } kinds[] = {
        {"Normal", tlsDefault, tlsfNormal, 0, 3, 5, 3, false, 0x8C5A2E},
        {"Normal, back in time", tlsDefault, tlsfNormal, 7, 3, 1, 3, false, 0x8C5A2E},
        {"Start to start", tlsDefault, tlsfSS, 2, 3, 4, 4, false, 0x207020},
        {"Start to finish", tlsDefault, tlsfSF, 6, 3, 1, 3, false, 0x207020},
        {"Finish to start", tlsDefault, tlsfFS, 0, 4, 6, 3, false, 0x207020},
        {"Finish to finish", tlsDefault, tlsfFF, 1, 4, 3, 5, false, 0x207020},
        {"Project style, down", tlsMSProject, tlsfNormal, 0, 4, 6, 3, false, 0x3030C0},
        {"Project style, up", tlsMSProject, tlsfFS, 1, 3, 6, 3, true, 0x3030C0},
        {"User drawn", tlsUserDraw, tlsfNormal, 0, 3, 6, 3, false, 0x707070},
    };
    gant->BeginUpdate();
    int k = 0;
    for (const Kind& kind : kinds) {
        TkvDataEntity_Tree* first = gant->TreeView()->AddEntity(nullptr);
        TkvDataEntity_Tree* second = gant->TreeView()->AddEntity(nullptr);
        // The label goes on whichever row holds the owner, so with targetAbove the link points up
        // from the lower, labelled row.
        first->SetText(kind.targetAbove ? "" : kind.name);
        second->SetText(kind.targetAbove ? kind.name : "");
        TkvDataEntity_Tree* ownerRow = kind.targetAbove ? second : first;
        TkvDataEntity_Tree* targetRow = kind.targetAbove ? first : second;
        // Captures k by reference, so both items of one kind share a colour, and the colour
        // alternates between kinds: k = 0 gets 0xC8D8A0, k = 1 gets the task colour.
        auto add = [&](TkvDataEntity_Tree* node, int start, int days) {
            TkvDataEntity_GantTime* item = gant->AddGantTime(node, 0);
            item->Start = kGanttDemoFirstDay + start;
            item->Stop = item->Start + days;
            item->Color = (k % 2) ? kGanttDemoTask : 0xC8D8A0;
            item->TopInset = 2;
            item->BottomInset = 2;
            item->DoInfoPush();
            return item;
        };
        TkvDataEntity_Link* link = gant->AddLink();
        link->SetLinkOwner(add(ownerRow, kind.ownerStart, kind.ownerDays));
        link->SetLinkedTo(add(targetRow, kind.targetStart, kind.targetDays));
        link->SetLinkStyle(kind.style);
        link->StartFinishOption = kind.option;
        link->LinkColor = kind.color;
        // Only the upward project-style link gets a wider pen.
        if (kind.style == tlsMSProject && kind.targetAbove) link->PenWidth = 2;
        ++k;
    }
    gant->EndUpdate();
    // The latest stop is day 10, from the owner of "Normal, back in time", so a view from day −2
    // to day 11 leaves a margin on both sides. The 170 matches the tree width set above.
    gant->SetScaleAndTree(kGanttDemoFirstDay - 2, kGanttDemoFirstDay + 11, 170);
    return gant;
}

TkvGant_ComBasic* NewPeerGantt(TForm& form, int Rows) {
    static ImageList rowHeight(16, 19);       // 21-pixel rows
    auto* gant = new TkvGant_ComBasic(&form); // freed by the form
    gant->SetParent(&form);
    gant->SetAlign(alClient);
    // Four columns of 100 pixels fill this 400-pixel tree area.
    gant->SetTreeWidth(400);
    gant->TreeView()->SetImages(&rowHeight);
    TkvGrid* grid = gant->Grid();
    for (const char* title : {"Task", "Type", "Start", "End"}) {
        TkvGrid_Column* column = grid->AddColumn();
        column->SetHeaderText(title);
        column->SetWidth(100);
    }
    grid->Columns().Items(0)->SetTreeButton(true);
    grid->DefaultLayout().MinHeight = 21;
    grid->ApplyColumns();
    gant->SetUseGridNotTree(true);
    gant->SetGrid_HasHeaders(true);
    gant->SetLinkShow(lsAlways);
    // The draws every component was measured with.
    uint32_t s = 12345;
    // below(n) advances s with a linear congruential step, wrapping modulo 2^32 through unsigned
    // overflow. It then keeps the high 32 bits of s·n, which gives a value in [0, n). For example,
    // s = 2^31 and n = 700 give 350. The fixed seed makes every run lay out the same rows.
    auto below = [&s](uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return static_cast<uint32_t>((uint64_t{s} * n) >> 32);
    };
    const TDateTime day0 = EncodeDate(2024, 1, 1);
    gant->BeginUpdate();
    TkvDataList_GridTree* roots = grid->GridTree()->RootList();
    TkvDataEntity_GantTime* previous = nullptr;
    for (int i = 0; i < Rows; ++i) {
        auto* node = static_cast<TkvDataEntity_GridTreeNode*>(roots->Add());
        TkvDataEntity_GantTime* item = gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0);
        // Starts fall in the 700 days from day0, and each item lasts 1 to 30 days.
        item->Start = day0 + below(700);
        item->Stop = item->Start + 1 + below(30);
        item->Color = kGanttDemoTask;
        item->DoInfoPush();
        // The first row has no predecessor, so Rows items get Rows − 1 links, and Rows ≤ 0 adds
        // nothing.
        if (previous) {
            TkvDataEntity_Link* link = gant->AddLink();
            link->StartFinishOption = tlsfFS;
            link->SetLinkOwner(previous);
            link->SetLinkedTo(item);
        }
        previous = item;
    }
    gant->EndUpdate();
    gant->DateScaler()->BeginUpdate();
    // The view opens a week before day0, so even the earliest item is on screen.
    gant->SetStart(EncodeDate(2023, 12, 25));
    gant->SetScale(1.0 / 20);
    gant->DateScaler()->EndUpdate();
    return gant;
}

} // namespace kvhost
