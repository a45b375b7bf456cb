/*
 * Builds the Gantt demo from one small house-build project, in several chart variants: a tree of
 * phases and tasks, the same project in grid mode, crews whose overlapping jobs spread over lanes,
 * and one row per item style. Each chart is built on a form that then owns it. GanttDemo removes
 * its own options: --grid, --links and --peer choose the window's chart, and --pdf prints the grid
 * chart and returns. It passes the rest to RunWindowOrPictures, which either shows a window with
 * an editing status bar or writes each variant and a drag snapshot as PNG files. Rows with lanes
 * get their lanes from worker threads, so pictures wait in SettleLanes first.
 */
#include "host/kvhost/GanttDemo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gantt/TGantRow.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TBabSimpleCellStringData.h"
#include "grid/TkvGridTree.h"
#include "host/kvhost/DemoWindow.h"
#include "host/kvhost/GanttLinksDemo.h"
#include "paint/TDoLater.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/ImageList.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/Synchronize.h"
#include "print/TkvPrintGantt.h"

using namespace kv;

namespace {

// start is a day offset from the demo's first day; days 0 marks a milestone, which is drawn at a
// fixed size.
struct Task {
    const char* name;
    int start, days;
};
struct Phase {
    const char* name;
    // The fourth task of each phase is its milestone; the phase bar runs from the first task's
    // start to the fourth's.
    Task tasks[4];
};

// Eight phases of a house build, each with its tasks and a milestone at its end.
const Phase kPhases[] = {
    {"Site", {{"Survey", 0, 2}, {"Clearing", 2, 3}, {"Excavation", 4, 4}, {"Site ready", 8, 0}}},
    {"Foundation", {{"Footings", 8, 3}, {"Slab", 11, 4}, {"Curing", 15, 5}, {"Foundation done", 20, 0}}},
    {"Structure", {{"Walls", 17, 6}, {"Roof frame", 23, 4}, {"Roofing", 27, 3}, {"Closed in", 30, 0}}},
    {"Services", {{"Plumbing", 28, 5}, {"Electrics", 30, 6}, {"Heating", 33, 4}, {"First fix done", 37, 0}}},
    {"Finishes", {{"Plaster", 37, 5}, {"Floors", 41, 4}, {"Painting", 44, 5}, {"Handover", 50, 0}}},
};

// For each phase, adds a root node with a phase bar and one child per task, all between
// BeginUpdate and EndUpdate. Each item's fields are set before its DoInfoPush. For example,
// Foundation's bar spans day 8 to day 20, and Slab runs from day 11 to day 15.
void Fill(TkvGant_ComBasic& gant) {
    gant.SetGantBackColor(kGanttDemoBack);
    gant.SetGantPyjamasColor(kGanttDemoPyjamas);
    gant.BeginUpdate();
    const TDateTime day0 = kGanttDemoFirstDay;
    for (const Phase& phase : kPhases) {
        TkvDataEntity_Tree* node = gant.TreeView()->AddEntity(nullptr);
        node->SetText(phase.name);
        TkvDataEntity_GantTime* span = gant.AddGantTime(node, 0);
        span->Start = day0 + phase.tasks[0].start;
        span->Stop = day0 + phase.tasks[3].start;
        span->Color = kGanttDemoPhase;
        span->TopInset = 4;
        span->BottomInset = 4;
        span->DoInfoPush();
        for (const Task& task : phase.tasks) {
            TkvDataEntity_Tree* child = gant.TreeView()->AddEntity(node);
            child->SetText(task.name);
            TkvDataEntity_GantTime* item = gant.AddGantTime(child, 0);
            item->Start = day0 + task.start;
            item->Stop = day0 + task.start + task.days;
            item->Color = task.days == 0 ? kGanttDemoMilestone : kGanttDemoTask;
            if (task.days == 0) item->FixedSize = 9;
            item->TopInset = 2;
            item->BottomInset = 2;
            item->DoInfoPush();
        }
        // Expanding each phase makes its tasks visible rows.
        node->SetExpanded(true);
    }
    gant.EndUpdate();
}

TkvGant_ComBasic* NewGantt(TForm& form) {
    auto* gant = new TkvGant_ComBasic(&form); // freed by the form
    gant->SetParent(&form);
    gant->SetAlign(alClient);
    gant->SetTreeWidth(170);
    gant->SetMaxLevelsTree(2); // tasks have no children: no button
    Fill(*gant);
    // The visible range runs from two days before the first day to 40 days after it, with the
    // 170-wide tree set above.
    gant->SetScaleAndTree(kGanttDemoFirstDay - 2, kGanttDemoFirstDay + 40, 170);
    return gant;
}

// Crews whose jobs overlap: each row spreads its jobs over lanes.
const Task kCrewJobs[3][4] = {
    {{"Survey", 0, 3}, {"Clearing", 2, 3}, {"Excavation", 4, 4}, {"Footings", 5, 3}},
    {{"Walls", 1, 6}, {"Roof frame", 3, 4}, {"Roofing", 6, 3}, {"Scaffold", 2, 8}},
    {{"Plumbing", 0, 5}, {"Electrics", 6, 3}, {"Heating", 9, 2}, {"Tiling", 12, 2}},
};

// Runs the window thread until every row's lanes are in.
void SettleLanes() {
    // Runs at most 20000 rounds with a 100 microsecond sleep each, about two seconds plus the work
    // itself, and stops early once no worker and no deferred job remains. Each round delivers
    // calls synchronized from workers, runs deferred jobs and pumps messages.
    for (int i = 0; i < 20000 && (TTimeDistinctGenericThread::WorkerCount() > 0 || TDoLater::Count() > 0);
         ++i) {
        CheckSynchronize();
        TDoLater::RunQueue();
        Headless::Pump();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

TkvGant_ComBasic* NewLanesGantt(TForm& form) {
    // Static, so the image list outlives every chart pointing to it; its 40-pixel height sets the
    // tall rows.
    static ImageList tallRows(1, 40);         // room for a few lanes in each row
    auto* gant = new TkvGant_ComBasic(&form); // freed by the form
    gant->SetParent(&form);
    gant->SetAlign(alClient);
    gant->SetTreeWidth(120);
    gant->SetMaxLevelsTree(1);
    gant->TreeView()->SetImages(&tallRows);
    gant->SetGantBackColor(kGanttDemoBack);
    gant->SetGantPyjamasColor(kGanttDemoPyjamas);
    const char* crews[] = {"Ground crew", "Carpenters", "Trades"};
    gant->BeginUpdate();
    for (int c = 0; c < 3; ++c) {
        TkvDataEntity_Tree* node = gant->TreeView()->AddEntity(nullptr);
        node->SetText(crews[c]);
        for (const Task& job : kCrewJobs[c]) {
            TkvDataEntity_GantTime* item = gant->AddGantTime(node, 0);
            item->Start = kGanttDemoFirstDay + job.start;
            item->Stop = kGanttDemoFirstDay + job.start + job.days;
            item->Color = kGanttDemoTask;
            item->TopInset = 1;
            item->BottomInset = 1;
            item->DoInfoPush();
        }
        // Collision detection is turned on per row after its jobs are added; the lanes then come
        // back from workers, which SettleLanes waits for.
        TGantRow* row = gant->RowList->FindRowFromTreeNode(node);
        row->SetCollisionDetect(true);
    }
    gant->EndUpdate();
    gant->SetScaleAndTree(kGanttDemoFirstDay - 1, kGanttDemoFirstDay + 16, 120);
    SettleLanes();
    return gant;
}

// A zero-length item gets FixedSize 9, as the milestones in Fill do.
void SetItem(TkvDataEntity_GantTime* item, TDateTime start, TDateTime stop, TColor color, int inset) {
    item->Start = start;
    item->Stop = stop;
    item->Color = color;
    if (start == stop) item->FixedSize = 9;
    item->TopInset = inset;
    item->BottomInset = inset;
    item->DoInfoPush();
}

// The same project in grid mode: a grid tree of phases and tasks with the
// columns Task, Type, Start and End, its header level with the scaler's foot.
TkvGant_ComBasic* NewGridGantt(TForm& form) {
    auto* gant = new TkvGant_ComBasic(&form); // freed by the form
    gant->SetParent(&form);
    gant->SetAlign(alClient);
    gant->SetTreeWidth(330);
    gant->SetGantBackColor(kGanttDemoBack);
    gant->SetGantPyjamasColor(kGanttDemoPyjamas);
    TkvGrid* grid = gant->Grid();
    struct Column {
        const char* Title;
        int Width;
    };
    for (const Column& c :
         {Column{"Task", 130}, Column{"Type", 70}, Column{"Start", 64}, Column{"End", 64}}) {
        TkvGrid_Column* column = grid->AddColumn();
        column->SetHeaderText(c.Title);
        column->SetWidth(c.Width);
    }
    // The first column carries the tree buttons; ApplyColumns comes after every column setting.
    grid->Columns().Items(0)->SetTreeButton(true);
    grid->ApplyColumns();
    gant->SetUseGridNotTree(true);
    gant->SetGrid_HasHeaders(true);
    gant->SetScalerHeight(45);

    // Cell texts are gathered per node while the nodes are built and written only after EndUpdate,
    // once the grid has its rows. For example, Slab maps to Slab, Task, and its start and end as
    // dd/mm.
    std::unordered_map<TkvDataEntity_GridTreeNode*, std::vector<std::string>> texts;
    auto date = [](TDateTime d) { return FormatDateTime("dd/mm", d); };
    const TDateTime day0 = kGanttDemoFirstDay;
    gant->BeginUpdate();
    TkvDataList_GridTree* roots = grid->GridTree()->RootList();
    for (const Phase& phase : kPhases) {
        auto* node = static_cast<TkvDataEntity_GridTreeNode*>(roots->Add());
        const TDateTime start = day0 + phase.tasks[0].start, stop = day0 + phase.tasks[3].start;
        texts[node] = {phase.name, "Phase", date(start), date(stop)};
        // The row is looked up from the node, so the node is added to the tree before its time
        // item.
        SetItem(gant->AddTimeItem(gant->RowList->FindRowFromGridNode(node), 0), start, stop, kGanttDemoPhase,
                4);
        for (const Task& task : phase.tasks) {
            auto* child = static_cast<TkvDataEntity_GridTreeNode*>(node->ChildList()->Add());
            const TDateTime from = day0 + task.start, to = from + task.days;
            texts[child] = {task.name, task.days == 0 ? "Milestone" : "Task", date(from), date(to)};
            SetItem(gant->AddTimeItem(gant->RowList->FindRowFromGridNode(child), 0), from, to,
                    task.days == 0 ? kGanttDemoMilestone : kGanttDemoTask, 2);
            child->SetExpanded(true); // a task has no children: no button
        }
        node->SetExpanded(true);
    }
    gant->EndUpdate();
    TAxisContentList& rows = grid->Root().YAxis();
    // Walks the loaded rows past the fixed header rows and looks up each row's node. It writes the
    // four texts into cells that hold string data; rows of unknown nodes and cells of other data
    // kinds are skipped.
    for (int pos = rows.FixedCount(); pos < rows.LoadedCount(); ++pos) {
        TAxisContentItem* row = rows.ItemAtPos(pos);
        auto found = texts.find(TkvGrid::NodeOfItem(row));
        if (found == texts.end()) continue;
        for (int col = 0; col < 4; ++col)
            if (TBabCell* cell = grid->Root().Matrix().Cell(col, row->Index()))
                if (auto* data = dynamic_cast<TBabSimpleCellStringData*>(cell->Data()))
                    data->SetText(found->second[col]);
    }
    // The same range as the tree chart: two days before the first day to 40 after it.
    gant->SetStart(kGanttDemoFirstDay - 2);
    gant->SetStop(kGanttDemoFirstDay + 40);
    return gant;
}

// A small flag, the image of the image-style item.
ImageList& FlagImages() {
    // Drawn once on first use; every later call returns the same single image.
    static ImageList images(20, 20); // lives as long as any chart showing it
    if (images.Count() == 0) {
        HBITMAP bitmap = CreateBitmap(20, 20);
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        {
            TCanvas canvas(dc);
            canvas.Brush().SetColor(kGanttDemoBack);
            canvas.FillRect({0, 0, 20, 20});
            canvas.Brush().SetColor(clBlack);
            canvas.FillRect({4, 2, 6, 19});
            canvas.Brush().SetColor(kGanttDemoMilestone);
            canvas.Polygon({{6, 2}, {17, 6}, {6, 10}});
        }
        // The image takes its own reference to the bitmap's cairo surface, so the DC and the
        // bitmap are deleted right after Add.
        GdiBitmap image(cairo_surface_reference(GetBitmapSurface(bitmap)));
        images.Add(image, nullptr);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    return images;
}

// A handler-drawn item: a rounded bar.
struct UserDrawing : TObject {
    void Draw(TkvGant_ComBasic*, TkvDataEntity*, TCanvas* canvas, TRect r) {
        canvas->Pen().SetColor(clBlack);
        canvas->Brush().SetStyle(bsSolid);
        canvas->Brush().SetColor(kGanttDemoUser);
        canvas->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 10, 10);
    }
};

// One row per item style, each item with a text inside, its start before it
// and its name after it; two items selected, one of them the current item.
TkvGant_ComBasic* NewStylesGantt(TForm& form) {
    // Static, because the chart keeps a handler bound to this object for as long as it draws.
    static UserDrawing userDrawing;
    auto* gant = new TkvGant_ComBasic(&form); // freed by the form
    gant->SetParent(&form);
    gant->SetAlign(alClient);
    gant->SetTreeWidth(110);
    gant->SetMaxLevelsTree(1);
    gant->TreeView()->SetImages(&FlagImages());
    gant->SetGantBackColor(kGanttDemoBack);
    gant->SetGantPyjamasColor(kGanttDemoPyjamas);
    gant->FontTimeItemStyle2->SetStyle(fsBold);
    gant->FontTimeItemStyle3->SetColor(0x505050);
    gant->OnUserDrawTime = TOnUserDrawTime(&userDrawing, &UserDrawing::Draw);
    struct Style {
        const char* name;
        TTimeStyle style;
        int start, days;
        TColor color;
    } styles[] = {{"Normal", tsNormal, 1, 5, kGanttDemoTask},
                  {"Span", tsSpan, 2, 6, kGanttDemoPhase},
                  {"User", tsUser, 3, 4, kGanttDemoUser},
                  {"Line", tsLine, 1, 7, kGanttDemoPhase},
                  {"Line, ends", tsLineWEnd, 2, 5, kGanttDemoPhase},
                  {"Wave", tsWave, 3, 5, kGanttDemoMilestone},
                  {"Romb", tsRomb, 4, 2, kGanttDemoMilestone},
                  {"Image", tsImage, 5, 1, kGanttDemoTask},
                  {"Pipe", tsPipe, 2, 6, kGanttDemoTask}};
    gant->BeginUpdate();
    TkvDataEntity_GantTime* current = nullptr;
    for (const Style& style : styles) {
        TkvDataEntity_Tree* node = gant->TreeView()->AddEntity(nullptr);
        node->SetText(style.name);
        TkvDataEntity_GantTime* item = gant->AddGantTime(node, 0);
        const TDateTime start = kGanttDemoFirstDay + style.start;
        SetItem(item, start, start + style.days, style.color, 2);
        item->Style = style.style;
        item->Texts->AddEx(style.name, 4, 3, 2, TxTextRectPlace::trpInside, TxTextRectPlace::trpInside);
        item->Texts->AddEx(FormatDateTime("dd/mm", start), 4, 3, 3, TxTextRectPlace::trpOutsideNear,
                           TxTextRectPlace::trpInside);
        // Duration text: 1 gives "1 day" and 5 gives "5 days".
        item->Texts->AddEx(IntToStr(style.days) + (style.days == 1 ? " day" : " days"), 4, 3, 1,
                           TxTextRectPlace::trpOutsideFar, TxTextRectPlace::trpInside);
        gant->RowList->FindRowFromTreeNode(node)->TimeItems_SelectionColor = kGanttDemoMilestone;
        // The Span and Pipe items are selected, and the Pipe item becomes current after EndUpdate.
        if (style.style == tsSpan || style.style == tsPipe) item->SetSelected(true);
        if (style.style == tsPipe) current = item;
    }
    gant->EndUpdate();
    gant->SetCurrentItem(current);
    gant->SetScaleAndTree(kGanttDemoFirstDay - 2, kGanttDemoFirstDay + 12, 110);
    return gant;
}

struct PictureSize {
    int Width, Height;
};

// Each picture gets its own form, which frees the chart when it leaves scope. The chart is built
// before Show, so it is laid out at the given size.
int WritePicture(TkvGant_ComBasic* (*make)(TForm&), PictureSize size, const std::string& path) {
    TForm form(nullptr);
    form.SetBounds(0, 0, size.Width, size.Height);
    make(form);
    form.Show();
    SettleLanes(); // a row with lanes shows them once its worker has handed them back
    if (!kvhost::WritePicture(form, path)) {
        std::fprintf(stderr, "kvhost gantt: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("  %s\n", path.c_str());
    return 0;
}

// Three tasks of the first phase selected and dragged a day on and a row
// down: the dotted outlines follow the mouse on the window, the chart under
// them is not repainted until the release.
int WriteDragPicture(const std::string& path) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 420);
    TkvGant_ComBasic* gant = NewGantt(form);
    form.Show();
    Headless::Pump();
    std::vector<TkvDataEntity_GantTime*> tasks;
    // Rows 1 to 3 are the first phase's first three tasks, under its expanded row 0. The first
    // item of each row's first layer is taken, and a row lacking one ends the picture with 1.
    for (int i = 1; i <= 3; ++i) {
        TGantRow* row = gant->RowList->GantRow(i);
        TkvDataList* layer = row && row->LayerCount() > 0 ? row->DataLists->DataList(0) : nullptr;
        if (layer && layer->Count() > 0)
            tasks.push_back(static_cast<TkvDataEntity_GantTime*>(layer->GetItem(0)));
    }
    if (tasks.size() != 3) return 1;
    for (TkvDataEntity_GantTime* task : tasks)
        task->SetSelected(true);
    Headless::Pump();
    // The press lands in the middle of the second task, converted from chart-area to screen
    // coordinates.
    TRect r = gant->ItemRect(tasks[1]);
    TPoint press = gant->GA()->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    Headless::MouseDown(press);
    Headless::Pump();
    // Two moves of 25 pixels right and 9 down each, 50 and 18 in total from the press.
    Headless::MouseMove({press.X + 25, press.Y + 9});
    Headless::MouseMove({press.X + 50, press.Y + 18});
    Headless::Pump();
    // Captured while the button is still down, so the outlines show. The release follows whether
    // or not the file was written, which ends the drag.
    bool written = Headless::CaptureToPNG(form.Handle(), path);
    Headless::MouseUp({press.X + 50, press.Y + 18});
    Headless::Pump();
    if (!written) {
        std::fprintf(stderr, "kvhost gantt: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("  %s\n", path.c_str());
    return 0;
}

int WritePictures(const std::string& dir) {
    std::error_code error;
    // The first failing picture stops the run and its code is returned; the drag picture's result
    // is the last one returned.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "kvhost gantt: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    const std::filesystem::path folder(dir);
    if (int failed = WritePicture(NewGantt, {900, 420}, (folder / "gantt-tree.png").string())) return failed;
    if (int failed = WritePicture(NewGridGantt, {900, 420}, (folder / "gantt-grid.png").string()))
        return failed;
    if (int failed = WritePicture(NewLanesGantt, {700, 190}, (folder / "gantt-lanes.png").string()))
        return failed;
    if (int failed = WritePicture(NewStylesGantt, {900, 300}, (folder / "gantt-styles.png").string()))
        return failed;
    if (int failed = WritePicture(kvhost::NewLinksGantt, {900, 420}, (folder / "gantt-links.png").string()))
        return failed;
    return WriteDragPicture((folder / "gantt-drag.png").string());
}

// The project in grid mode printed into a PDF: A4 landscape pages at 300
// dpi with a margin, each task linked to the next one of its phase.
int WritePdf(const std::string& path) {
    constexpr int kDpi = 300, kMargin = 150;
    // Scale from 96 dpi screen pixels to 300 dpi, which is 3.125.
    const double scale = kDpi / 96.0;
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 420);
    TkvGant_ComBasic* gant = NewGridGantt(form);
    // The year bar tells where the window lies while panning; paper has no use for it.
    gant->SetIndicatorOn(false);
    form.Show();
    Headless::Pump();
    gant->BeginUpdate();
    // Pairs each row with the next and takes the first item of each row's first layer. A
    // finish-to-start link is added only from a task-coloured item to a task-coloured or
    // milestone-coloured one; any other pair, or a row with no item, is skipped.
    for (int r = 0; r + 1 < gant->RowList->Count(); ++r) {
        TGantRow* row = gant->RowList->GantRow(r);
        TGantRow* next = gant->RowList->GantRow(r + 1);
        auto first = [](TGantRow* g) -> TkvDataEntity_GantTime* {
            TkvDataList* layer = g && g->LayerCount() > 0 ? g->DataLists->DataList(0) : nullptr;
            if (!layer || layer->Count() == 0) return nullptr;
            return static_cast<TkvDataEntity_GantTime*>(layer->GetItem(0));
        };
        TkvDataEntity_GantTime* from = first(row);
        TkvDataEntity_GantTime* to = first(next);
        // Tasks of one phase follow each other; a phase's own bar links to nothing.
        if (!from || !to || from->Color != kGanttDemoTask ||
            (to->Color != kGanttDemoTask && to->Color != kGanttDemoMilestone))
            continue;
        TkvDataEntity_Link* link = gant->AddLink();
        link->StartFinishOption = tlsfFS;
        link->SetLinkOwner(from);
        link->SetLinkedTo(to);
    }
    gant->EndUpdate();
    Headless::Pump();

    // A4 landscape in device pixels: 297 mm and 210 mm at 300 dpi round to 3508 by 2480.
    const TSize page{RoundPixel(297 / 25.4 * kDpi), RoundPixel(210 / 25.4 * kDpi)};
    HDC dc = CreatePdfPrinterDC(path, page, kDpi);
    StartDoc(dc, "kvhost gantt");
    StartPage(dc);
    // Called by the print for each page. Page 1 uses the page already started; each later page
    // ends the previous page and starts a new one. Every page reports the page size less one
    // margin, and the DC to draw on.
    gant->OnPrintToHdcNewPage = TOnPrintToHdcNewPage::Closure(
        [dc, page](TkvGant_ComBasic* g, int no, int& height, int& width, bool&, bool&) {
            if (no > 1) {
                EndPage(dc);
                StartPage(dc);
            }
            height = page.cy - kMargin;
            width = page.cx - kMargin;
            g->HdcToUseOnNewPage = static_cast<int>(dc);
        });
    TPrintToHdcRequest request;
    request.aHDC = dc;
    request.X = request.Y = kMargin;
    request.xScale = request.yScale = scale;
    request.theTreewidth = gant->TreeWidth();
    request.theStartDate = kGanttDemoFirstDay - 2;
    request.theStopDate = kGanttDemoFirstDay + 54;
    // Scale length in unscaled pixels: (3508 - 300) / 3.125 gives 1026, less the tree width.
    request.thePixLengthOfScale = static_cast<int>((page.cx - 2 * kMargin) / scale) - request.theTreewidth;
    request.thePixHeightOfScale = 45;
    int width = 0, height = 0;
    try {
        TkvPrintGantt::PrintGridMode(gant, request, width, height);
    } catch (const std::exception& e) {
        // On failure the document is aborted instead of ended, and the DC is still deleted.
        AbortDoc(dc);
        DeleteDC(dc);
        std::fprintf(stderr, "kvhost gantt: cannot print %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    // Ends the last page that the callback or the setup above started.
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    std::printf("  %s\n", path.c_str());
    return 0;
}

// What the window's user does with the chart, told on the status line; the
// application's side of a row change, a copy and a dependency.
class DemoEditing {
public:
    // Binds the chart's editing events to this object, so it must live as long as the chart raises
    // them; ShowDemoWindow keeps it for the whole run.
    DemoEditing(TForm& form, TkvGant_ComBasic& gant) : m_gant(gant) {
        // The status panel and the toggle inside it are owned by the form, not by this object.
        m_status = kvhost::NewPanel(form, &form, "", alBottom);
        m_status->SetHeight(22);
        m_toggle = kvhost::NewPanel(*m_status, &form, "Link mode: off (click)", alLeft);
        m_toggle->SetWidth(170);
        m_toggle->OnClick = TNotifyEvent::Closure([this](TObject*) { ToggleLinkMode(); });
        gant.OnGantTimeChangeRow = TGantTimeChangeRowHook(this, &DemoEditing::ChangeRow);
        gant.OnGantTimeCopy = TGantTimeChangeRowHook(this, &DemoEditing::Copy);
        gant.OnDependencyAction = TOnDependencyAction(this, &DemoEditing::Dependency);
        gant.OnValueChanged_GantTime = TGantEntityEvent(this, &DemoEditing::Changed);
        gant.OnGantAreaMouseMove = TMouseMoveEvent(this, &DemoEditing::Hover);
        Say("Drag an item to move it, Ctrl-drag to copy, drag an edge to resize, drag it to another row.");
    }

private:
    void Say(const std::string& text) {
        m_status->SetCaption("   " + text);
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    // Names an item by its row: the tree node's text, or "(row below)" when that text is empty. A
    // row without a tree node is named by its list order, and a non-time item or one without a row
    // by "?".
    std::string Name(TkvDataEntity* item) {
        auto* time = dynamic_cast<TkvDataEntity_GantTime*>(item);
        TGantRow* row = time ? time->Row() : nullptr;
        if (row && row->TreeNode)
            return row->TreeNode->Text().empty() ? "(row below)" : row->TreeNode->Text();
        return row ? "row " + std::to_string(row->ListOrder) : std::string("?");
    }
    static std::string Day(TDateTime t) { return FormatDateTime("dd mmm hh:nn", t); }
    void ToggleLinkMode() {
        // Any mode other than dependency counts as off, so a click switches dependency mode on.
        bool on = m_gant.StickyMode() != smDependency;
        m_gant.SetStickyMode(on ? smDependency : smNone);
        m_toggle->SetCaption(on ? "Link mode: on (click)" : "Link mode: off (click)");
        if (on) Say("Link mode: press on an item and release on another.");
    }
    // The link under the mouse, told once as the mouse reaches it.
    void Hover(TObject*, TShiftState, int X, int Y) {
        TkvDataEntity_Link* link = m_gant.LinkAt(X, Y);
        // Reporting only a change of link keeps each mouse move over the same link from printing
        // again.
        if (link == m_hovered) return;
        m_hovered = link;
        if (link)
            Say("Link: " + Name(link->LinkOwner()) + " -> " + Name(link->LinkedTo()) + ", style " +
                std::to_string(link->LinkStyle()) + ", option " + std::to_string(link->StartFinishOption));
    }
    void Changed(TkvGant_ComBasic*, TkvDataEntity* item) {
        auto* time = static_cast<TkvDataEntity_GantTime*>(item);
        Say("OnValueChanged: " + Name(item) + " " + Day(time->Start) + " - " + Day(time->Stop));
    }
    void ChangeRow(TkvGant_ComBasic*, TkvDataEntity_GantTime* item, TDateTime start, TDateTime stop,
                   TGantRow* newRow, TGantRow* oldRow) {
        // Read before the move, since afterwards Name reports the new row.
        std::string from = Name(item);
        item->Start = start;
        item->Stop = stop;
        // The handler applies the new times and the row change itself, appending the item to the
        // end of the new row's first layer.
        item->ChangeOwner(newRow->Layer(0), newRow->Layer(0)->Count());
        item->DoInfoPush();
        Say("OnGantTimeChangeRow: " + from + " -> " + Name(item));
    }
    void Copy(TkvGant_ComBasic*, TkvDataEntity_GantTime* item, TDateTime start, TDateTime stop,
              TGantRow* newRow, TGantRow*) {
        // The copy takes the colour and insets; its style, texts and fixed size are not copied.
        TkvDataEntity_GantTime* copy = m_gant.AddTimeItem(newRow, 0);
        copy->Color = item->Color;
        copy->TopInset = item->TopInset;
        copy->BottomInset = item->BottomInset;
        copy->Start = start;
        copy->Stop = stop;
        copy->DoInfoPush();
        Say("Copy: " + Name(copy) + " " + Day(start) + " - " + Day(stop));
    }
    void Dependency(TkvDataEntity* first, TkvDataEntity* second) {
        TkvDataEntity_Link* link = m_gant.AddLink();
        link->SetLinkOwner(dynamic_cast<TkvDataEntity_GantTime*>(first));
        link->SetLinkedTo(dynamic_cast<TkvDataEntity_GantTime*>(second));
        m_gant.GA()->Invalidate();
        m_toggle->SetCaption("Link mode: off (click)");
        Say("OnDependencyAction: " + Name(first) + " -> " + Name(second));
    }

    TkvGant_ComBasic& m_gant;
    TPanel* m_status = nullptr;
    TPanel* m_toggle = nullptr;
    TkvDataEntity_Link* m_hovered = nullptr; // only compared, never read
};

// What the window shows: the styles chart, or the project beside its grid
// (--grid), the links chart (--links) or the peer workload (--peer).
enum class WindowChart { Styles, Grid, Links, Peer };
// Set by GanttDemo before RunWindowOrPictures and read when the window is built; the last chart
// option on the line wins.
WindowChart g_windowChart = WindowChart::Styles;

TkvGant_ComBasic* NewWindowChart(TForm& form) {
    switch (g_windowChart) {
    case WindowChart::Grid:
        return NewGridGantt(form);
    case WindowChart::Links:
        return kvhost::NewLinksGantt(form);
    case WindowChart::Peer:
        return kvhost::NewPeerGantt(form);
    case WindowChart::Styles:
        break;
    }
    return NewStylesGantt(form);
}

int ShowDemoWindow(const std::string& png) {
    TForm form(nullptr);
    form.SetCaption(g_windowChart == WindowChart::Grid ? "kvhost gantt (grid)" : "kvhost gantt");
    const bool peer = g_windowChart == WindowChart::Peer;
    // All windows are 900 wide except peer at 1600 by 900; styles is 322 high and the rest 442.
    form.SetBounds(40, 40, peer ? 1600 : 900, peer ? 900 : g_windowChart == WindowChart::Styles ? 322 : 442);
    TkvGant_ComBasic* gant = NewWindowChart(form);
    // A local, so its handlers stay valid until the window has been closed or pictured.
    DemoEditing editing(form, *gant);
    std::printf(
        "Drag the scale to pan, Ctrl-drag it to zoom; drag the splitter; scroll with the bar or\n"
        "the wheel over the chart; arrows, Home, End and Space walk the items. Close the window to end.\n");
    std::fflush(stdout);
    form.Show();
    // Focus on the chart area lets the keys walk the items straight away.
    gant->GA()->SetFocus();
    if (!png.empty()) {
        if (kvhost::WritePicture(form, png)) return 0;
        std::fprintf(stderr, "kvhost gantt: cannot write %s\n", png.c_str());
        return 1;
    }
    kvhost::RunUntilClosed(form);
    return 0;
}

} // namespace

int GanttDemo(int argc, char** argv) {
    // --grid, --links and --peer only choose what the window shows; the rest is the common set.
    std::vector<char*> rest;
    // argv[0] and the command word always stay in rest, so the common options still start at index
    // 2. --pdf ends the scan and returns without any window or picture.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i >= 2 && arg == "--grid")
            g_windowChart = WindowChart::Grid;
        else if (i >= 2 && arg == "--links")
            g_windowChart = WindowChart::Links;
        else if (i >= 2 && arg == "--peer")
            g_windowChart = WindowChart::Peer;
        else if (i >= 2 && arg == "--pdf" && i + 1 < argc)
            return WritePdf(argv[i + 1]);
        else
            rest.push_back(argv[i]);
    }
    // Pictures write into the chosen directory; the window shows the chart chosen above.
    return kvhost::RunWindowOrPictures("gantt", static_cast<int>(rest.size()), rest.data(), WritePictures,
                                       ShowDemoWindow);
}
