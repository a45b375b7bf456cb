/*
 * Shows the tree control with twelve projects of phases, tasks and milestones, each with a small
 * icon drawn with cairo, and a selection of three tasks. It then either runs the tree in a window
 * or writes it to a PNG file. AddIcons fills the image list in the order of Icon, so each Icon
 * value is also its image index. AddNode builds one entity with that index, and Fill builds the
 * hierarchy between BeginUpdate and EndUpdate before opening part of it. TreeDemo prints the node,
 * visible-row and selection counts before the picture or window.
 */
#include "host/kvhost/TreeDemo.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/kvhost/DemoWindow.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/X11Display.h"
#include "tree/TkvTree_ComBasic.h"

using namespace kv;

namespace {

// The values 0 to 3 follow the order in which AddIcons adds the images.
enum Icon { iconProject, iconPhase, iconTask, iconMilestone };

// Small drawn icons: a folder for projects and phases, a sheet for tasks, a diamond for milestones.
void AddIcons(ImageList& images) {
    for (int icon = iconProject; icon <= iconMilestone; ++icon) {
        GdiBitmap bitmap(16, 16);
        cairo_t* cr = cairo_create(bitmap.Surface());
        // Every pixel starts magenta; AddMasked below makes that colour transparent, so only the
        // drawn shape shows.
        cairo_set_source_rgb(cr, 1, 0, 1); // the mask colour
        cairo_paint(cr);
        cairo_set_line_width(cr, 1);
        switch (icon) {
        case iconProject:
        case iconPhase: {
            // Projects get a darker orange than phases; both share the same brown outline.
            double r = icon == iconProject ? 0.85 : 0.95, g = icon == iconProject ? 0.6 : 0.78, b = 0.2;
            // Half-pixel coordinates put the 1-pixel strokes on whole pixels. The tab (6 by 2) and
            // the body (13 by 8) are one path, filled and then stroked together.
            cairo_rectangle(cr, 1.5, 3.5, 6, 2);
            cairo_rectangle(cr, 1.5, 5.5, 13, 8);
            cairo_set_source_rgb(cr, r, g, b);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.55, 0.4, 0.1);
            cairo_stroke(cr);
            break;
        }
        case iconTask:
            cairo_rectangle(cr, 3.5, 1.5, 9, 13);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.3, 0.4, 0.6);
            cairo_stroke(cr);
            // Three rule lines, at y 5.5, 8 and 10.5; the loop stops before 13.
            for (double y = 5.5; y < 13; y += 2.5) {
                cairo_move_to(cr, 5, y);
                cairo_line_to(cr, 11, y);
            }
            cairo_stroke(cr);
            break;
        case iconMilestone:
            cairo_move_to(cr, 8, 2);
            cairo_line_to(cr, 14, 8);
            cairo_line_to(cr, 8, 14);
            cairo_line_to(cr, 2, 8);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 0.75, 0.15, 0.2);
            // The diamond is filled only, with no outline.
            cairo_fill(cr);
            break;
        }
        cairo_destroy(cr);
        cairo_surface_mark_dirty(bitmap.Surface());
        images.AddMasked(bitmap, RGB(255, 0, 255));
    }
}

TkvDataEntity_Tree* AddNode(TkvTree_ComBasic& tree, TkvDataEntity_Tree* parent, const std::string& text,
                            Icon icon) {
    TkvDataEntity_Tree* e = tree.AddEntity(parent);
    e->SetText(text);
    e->SetImageIndex(icon);
    // Using the same index for the selected image keeps the icon unchanged when the entity is
    // selected.
    e->SetSelectedIndex(icon);
    return e;
}

// Twelve projects of five phases with five or six tasks and a milestone each: 432 entities.
void Fill(TkvTree_ComBasic& tree) {
    static const char* phases[] = {"Planning", "Design", "Build", "Test", "Roll-out"};
    static const char* tasks[] = {"Gather requirements", "Review with the client", "Estimate effort",
                                  "Draft the schedule",  "Assign the team",        "Order materials"};
    tree.BeginUpdate();
    for (int p = 1; p <= 12; ++p) {
        TkvDataEntity_Tree* project = AddNode(tree, nullptr, "Project " + std::to_string(p), iconProject);
        if (p == 4) project->SetFontStyle(fsBold);
        for (int ph = 0; ph < 5; ++ph) {
            TkvDataEntity_Tree* phase = AddNode(tree, project, phases[ph], iconPhase);
            // Phases alternate between six and five tasks. In project 1, Planning has 5 + (1 + 0)
            // % 2 = 6 tasks and Design has 5.
            int count = 5 + (p + ph) % 2;
            for (int t = 0; t < count; ++t)
                AddNode(tree, phase, tasks[(t + ph) % 6], iconTask);
            AddNode(tree, phase, std::string(phases[ph]) + " done", iconMilestone);
        }
    }
    tree.EndUpdate();
    // Open the first project down to its tasks, and the second one level.
    auto* first = static_cast<TkvDataEntity_Tree*>(tree.RootList()->GetItem(0));
    auto* second = static_cast<TkvDataEntity_Tree*>(tree.RootList()->GetItem(1));
    first->SetExpanded(true);
    // Project 1 opens its Planning and Build phases (indexes 0 and 2) so that their tasks show;
    // project 2 opens only to its phases.
    for (int i : {0, 2})
        static_cast<TkvDataEntity_Tree*>(first->SubDataList()->GetItem(i))->SetExpanded(true);
    second->SetExpanded(true);
    tree.SyncNow();
}

} // namespace

int TreeDemo(int argc, char** argv) {
    bool window = false;
    std::string png;
    int exitCode = 0;
    if (!kvhost::ParseWindowArguments(argc, argv, "tree", window, png, exitCode)) return exitCode;
    // When ParseWindowArguments returns false, exitCode holds the status to return. With neither
    // option given, the picture goes to tree.png in the current directory.
    if (!window && png.empty()) png = "tree.png";

    // images is declared before form, so it is destroyed after the form and the tree that points
    // to it.
    ImageList images(16, 16);
    AddIcons(images);
    TForm form(nullptr);
    form.SetCaption("kvhost tree");
    form.SetBounds(40, 40, 420, 520);
    auto* tree = new TkvTree_ComBasic(&form); // freed by the form
    tree->SetParent(&form);
    tree->SetAlign(alClient);
    tree->SetImages(&images);
    tree->SetMultiSelect(true);
    tree->SetDrawGridLines(true);
    tree->SetMaxLevels(3); // tasks and milestones have no children: no button
    Fill(*tree);
    form.Show();
    Headless::Pump();

    // A selection of several: one task, then two more with Ctrl, the last one current.
    auto* first = static_cast<TkvDataEntity_Tree*>(tree->RootList()->GetItem(0));
    auto* planning = static_cast<TkvDataEntity_Tree*>(first->SubDataList()->GetItem(0));
    auto* build = static_cast<TkvDataEntity_Tree*>(first->SubDataList()->GetItem(2));
    // Planning's tasks 1 and 2 are "Review with the client" and "Estimate effort". Build has 5 +
    // (1 + 2) % 2 = 6 tasks starting at name index 2, so its task 3 is "Order materials".
    tree->SelectEntity(static_cast<TkvDataEntity_Tree*>(planning->SubDataList()->GetItem(1)), {});
    tree->SelectEntity(static_cast<TkvDataEntity_Tree*>(planning->SubDataList()->GetItem(2)), {ssCtrl});
    tree->SelectEntity(static_cast<TkvDataEntity_Tree*>(build->SubDataList()->GetItem(3)), {ssCtrl});
    tree->SetSelected(static_cast<TkvDataEntity_Tree*>(build->SubDataList()->GetItem(3))->Node());
    tree->SetFocus();
    Headless::Pump();
    std::printf("%d nodes, %d rows shown, %zu selected\n", tree->Items().Count(), tree->VisibleRowCount(),
                tree->SelectedEntities().size());

    int result = 0;
    // Only --window without --png waits for the user. Every other case writes the picture, which
    // is tree.png when none was named, and gives 1 when that fails.
    if (window && png.empty())
        kvhost::RunUntilClosed(form);
    else if (!kvhost::WritePicture(form, png)) {
        std::fprintf(stderr, "kvhost: cannot write %s\n", png.c_str());
        result = 1;
    }
    // The X display is closed only in window mode.
    if (window) CloseX11Display();
    return result;
}
