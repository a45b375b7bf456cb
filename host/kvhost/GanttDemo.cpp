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
#include "paint/TDoLater.h"
#include "platform/gdi/ImageList.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/Synchronize.h"

using namespace kv;

namespace {

struct Task {
    const char* name;
    int start, days;
};
struct Phase {
    const char* name;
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

void Fill(TkvGant_ComBasic& gant) {
    gant.SetGantBackColor(kGanttDemoBack);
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
    for (int i = 0; i < 20000 && (TTimeDistinctGenericThread::WorkerCount() > 0 || TDoLater::Count() > 0);
         ++i) {
        CheckSynchronize();
        TDoLater::RunQueue();
        Headless::Pump();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

TkvGant_ComBasic* NewLanesGantt(TForm& form) {
    static ImageList tallRows(1, 40);         // room for a few lanes in each row
    auto* gant = new TkvGant_ComBasic(&form); // freed by the form
    gant->SetParent(&form);
    gant->SetAlign(alClient);
    gant->SetTreeWidth(120);
    gant->SetMaxLevelsTree(1);
    gant->TreeView()->SetImages(&tallRows);
    gant->SetGantBackColor(kGanttDemoBack);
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
        TGantRow* row = gant->RowList->FindRowFromTreeNode(node);
        row->SetCollisionDetect(true);
    }
    gant->EndUpdate();
    gant->SetScaleAndTree(kGanttDemoFirstDay - 1, kGanttDemoFirstDay + 16, 120);
    SettleLanes();
    return gant;
}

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
    grid->Columns().Items(0)->SetTreeButton(true);
    grid->ApplyColumns();
    gant->SetUseGridNotTree(true);
    gant->SetGrid_HasHeaders(true);
    gant->SetScalerHeight(45);

    std::unordered_map<TkvDataEntity_GridTreeNode*, std::vector<std::string>> texts;
    auto date = [](TDateTime d) { return FormatDateTime("dd/mm", d); };
    const TDateTime day0 = kGanttDemoFirstDay;
    gant->BeginUpdate();
    TkvDataList_GridTree* roots = grid->GridTree()->RootList();
    for (const Phase& phase : kPhases) {
        auto* node = static_cast<TkvDataEntity_GridTreeNode*>(roots->Add());
        const TDateTime start = day0 + phase.tasks[0].start, stop = day0 + phase.tasks[3].start;
        texts[node] = {phase.name, "Phase", date(start), date(stop)};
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
    for (int pos = rows.FixedCount(); pos < rows.LoadedCount(); ++pos) {
        TAxisContentItem* row = rows.ItemAtPos(pos);
        auto found = texts.find(TkvGrid::NodeOfItem(row));
        if (found == texts.end()) continue;
        for (int col = 0; col < 4; ++col)
            if (TBabCell* cell = grid->Root().Matrix().Cell(col, row->Index()))
                if (auto* data = dynamic_cast<TBabSimpleCellStringData*>(cell->Data()))
                    data->SetText(found->second[col]);
    }
    gant->SetStart(kGanttDemoFirstDay - 2);
    gant->SetStop(kGanttDemoFirstDay + 40);
    return gant;
}

struct PictureSize {
    int Width, Height;
};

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

int WritePictures(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "kvhost gantt: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    const std::filesystem::path folder(dir);
    if (int failed = WritePicture(NewGantt, {900, 420}, (folder / "gantt-tree.png").string())) return failed;
    if (int failed = WritePicture(NewGridGantt, {900, 420}, (folder / "gantt-grid.png").string()))
        return failed;
    return WritePicture(NewLanesGantt, {700, 190}, (folder / "gantt-lanes.png").string());
}

// The window shows the grid instead of the tree (--grid).
bool g_gridWindow = false;

int ShowDemoWindow(const std::string& png) {
    TForm form(nullptr);
    form.SetCaption(g_gridWindow ? "kvhost gantt (grid)" : "kvhost gantt");
    form.SetBounds(40, 40, 900, 420);
    TkvGant_ComBasic* gant = g_gridWindow ? NewGridGantt(form) : NewGantt(form);
    std::printf("Drag the scale to pan, Ctrl-drag it to zoom; drag the splitter; scroll with the bar or\n"
                "the wheel over the chart. Close the window to end.\n");
    std::fflush(stdout);
    form.Show();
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
    // --grid only chooses what the window shows; the rest is the common set.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i >= 2 && std::string(argv[i]) == "--grid")
            g_gridWindow = true;
        else
            rest.push_back(argv[i]);
    }
    return kvhost::RunWindowOrPictures("gantt", static_cast<int>(rest.size()), rest.data(), WritePictures,
                                       ShowDemoWindow);
}
