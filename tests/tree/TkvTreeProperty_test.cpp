/*
 * Drives a tree through seeded random sequences of inserts, removals, moves, re-parenting, hiding,
 * expanding, text changes, sorts, selection clicks and clears, and checks after each step that the
 * platform nodes mirror the entity lists. Collect and All gather every entity depth first, and
 * WalkVisible gathers the rows a walk over the lists would show. Check compares these with the
 * nodes, the cached visible rows and the tracked selection. Check first runs a pass with Sync,
 * then forces a full pass and expects it to change nothing, so drift left by an incremental pass
 * shows up. The seed, step and op go into every failure message.
 */
#include <algorithm>
#include <random>

#include "tests/tree/TreeFixture.h"

namespace kv::test {
namespace {

// A letter and a number. Built by appending: GCC 12 at -O3 warns of an overlap
// that cannot happen in `"e" + std::to_string(n)`.
std::string Numbered(char letter, int number) {
    std::string text(1, letter);
    text += std::to_string(number);
    return text;
}

class TkvTreePropertyTest : public TreeTest {
protected:
    // Every entity of the tree, depth first.
    void Collect(TkvDataList* list, std::vector<TkvDataEntity_Tree*>& out) {
        // The null test on list ends the recursion for an entity with no sub-list; each entity is
        // appended before its children, so a parent comes before all of its descendants.
        for (int i = 0; list && i < list->Count(); ++i) {
            auto* e = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
            out.push_back(e);
            Collect(e->SubDataList(), out);
        }
    }
    std::vector<TkvDataEntity_Tree*> All() {
        std::vector<TkvDataEntity_Tree*> all;
        Collect(tree->RootList(), all);
        return all;
    }
    // The visible rows as a walk over the lists finds them.
    void WalkVisible(TkvDataList* list, std::vector<TkvDataEntity_Tree*>& out) {
        for (int i = 0; list && i < list->Count(); ++i) {
            auto* e = static_cast<TkvDataEntity_Tree*>(list->GetItem(i));
            // The push comes before the recursion, so skipping an entity that is not visible also
            // skips its whole subtree.
            if (!e->GetVisible()) continue;
            out.push_back(e);
            WalkVisible(e->SubDataList(), out);
        }
    }

    void Check(const std::string& where) {
        SCOPED_TRACE(where);
        // Sync runs any pending pass, so the assertions below compare the lists with nodes already
        // brought up to date, and SyncPending must then be false.
        Sync();
        ASSERT_FALSE(tree->SyncPending());
        // Entities and nodes point at each other; every node stands under its parent's node, in list order.
        for (TkvDataEntity_Tree* e : All()) {
            TTreeNode* n = e->Node();
            // An entity may have no node; only those that have one are checked against it here.
            if (!n) continue;
            ASSERT_EQ(n->Data(), e) << e->Text();
            ASSERT_EQ(n->Text(), e->Text());
            TkvDataEntity_Tree* parent = e->ParentEntity();
            ASSERT_EQ(n->Parent(), parent ? parent->Node() : nullptr) << e->Text();
            // An entity still flagged HideNode must not keep a node once a pass has run.
            ASSERT_FALSE(e->HideNode());
        }
        for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext()) {
            auto* e = static_cast<TkvDataEntity_Tree*>(n->Data());
            // A node with no entity is accepted only as the placeholder of its parent's entity.
            if (!e) {
                auto* owner = n->Parent() ? static_cast<TkvDataEntity_Tree*>(n->Parent()->Data()) : nullptr;
                ASSERT_TRUE(owner && owner->PlaceholderNode() == n)
                    << "a node without entity is a placeholder";
                continue;
            }
            ASSERT_EQ(e->Node(), n);
            ASSERT_TRUE(tree->Owns(e));
            // last starts at -1 so the first child's index passes; indexes must strictly rise
            // along the siblings, so 0, 2, 3 passes (a sibling without a node leaves a gap) while
            // 2, 1 fails. Placeholders are skipped by the if.
            int last = -1;
            for (TTreeNode* c = n->GetFirstChild(); c; c = c->GetNextSibling())
                if (auto* ce = static_cast<TkvDataEntity_Tree*>(c->Data())) {
                    ASSERT_GT(ce->GetIndex(), last) << "children in list order under " << e->Text();
                    last = ce->GetIndex();
                }
        }
        // The rows: the cached rows, the walk over the lists and EntityAtVisibleRow agree.
        std::vector<TkvDataEntity_Tree*> walked;
        WalkVisible(tree->RootList(), walked);
        for (size_t k = 0; k < walked.size(); ++k)
            ASSERT_EQ(tree->EntityAtVisibleRow(static_cast<int>(k)), walked[k]) << k;
        // One past the last walked row must give nullptr, so the cache holds no rows beyond the
        // walk.
        ASSERT_EQ(tree->EntityAtVisibleRow(static_cast<int>(walked.size())), nullptr);
        // The selection known to the tree is the entities' flags.
        std::vector<TkvDataEntity_Tree*> flagged;
        for (TkvDataEntity_Tree* e : All())
            if (e->Selected()) flagged.push_back(e);
        std::vector<TkvDataEntity_Tree*> tracked = tree->SelectedEntities();
        // Both vectors are sorted by pointer value, so the comparison ignores order and checks
        // membership and duplicates only.
        std::sort(flagged.begin(), flagged.end());
        std::sort(tracked.begin(), tracked.end());
        ASSERT_EQ(tracked, flagged);
        // A walk over every list finds nothing left to change.
        tree->RequestFullSync();
        Sync();
        ASSERT_EQ(tree->LastPassChanges(), 0);
    }
};

TEST_F(TkvTreePropertyTest, AfterEachPassTheNodesFollowTheLists) {
    tree->SetMultiSelect(true);
    // Ordering by text gives case 10's Sort a deterministic result.
    tree->OnSortCompare = TOnEntityCompare::Closure([](TkvDataEntity* x, TkvDataEntity* y) {
        return static_cast<TkvDataEntity_Tree*>(x)->Text().compare(
            static_cast<TkvDataEntity_Tree*>(y)->Text());
    });
    // Twelve fixed seeds make any failure reproducible from the seed/step prefix in its trace.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        // pick(n) yields 0..n-1 by modulo; n must be positive, which each caller keeps by passing
        // Count()+1, 17, a small constant or the size of a non-empty vector.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        tree->ClearAll();
        int made = 0;
        for (int step = 0; step < 250; ++step) {
            std::vector<TkvDataEntity_Tree*> all = All();
            // some is null only while the tree is empty; that case forces op 0, the one branch
            // that copes with it.
            TkvDataEntity_Tree* some = all.empty() ? nullptr : all[pick(static_cast<int>(all.size()))];
            // Until five entities exist only op 0 runs, so the other branches can use some without
            // a null check; inserts also own five of the seventeen values, weighting the runs
            // toward growth.
            int op = all.size() < 5 ? 0 : pick(17);
            std::string what =
                std::to_string(seed) + "/" + std::to_string(step) + " op " + std::to_string(op);
            switch (op) {
            case 0:
            case 1:
            case 12:
            case 13:
            case 14: {
                // Two times in three the new entity goes into some's sub-list, otherwise into the
                // root list; the position ranges over 0..Count, so appending is possible.
                TkvDataList* list = some && pick(3) ? static_cast<TkvDataList*>(some->SubDataList())
                                                    : static_cast<TkvDataList*>(tree->RootList());
                auto* e = static_cast<TkvDataEntity_Tree*>(list->Insert(pick(list->Count() + 1)));
                // made gives each insert within a seed a distinct text, e0, e1, and so on.
                e->SetText(Numbered('e', made++));
                break;
            }
            case 2:
                if (pick(2)) tree->RemoveEntity(some);
                break;
            case 3:
                // Moving needs at least two siblings; the target index lies within the current
                // list.
                if (some->GetOwner()->Count() > 1) some->MoveTo(pick(some->GetOwner()->Count()));
                break;
            case 4: {
                // target may be some itself or one of its descendants; the call is still made, and
                // ChangeOwner is expected to do nothing then.
                TkvDataEntity_Tree* target = all[pick(static_cast<int>(all.size()))];
                TkvDataList* list = pick(4) ? static_cast<TkvDataList*>(target->SubDataList())
                                            : static_cast<TkvDataList*>(tree->RootList());
                some->ChangeOwner(list, pick(list->Count() + 1));
                break;
            }
            case 5:
                some->SetHideNode(!some->HideNode());
                break;
            case 6:
            case 7:
                some->SetExpanded(!some->Expanded());
                break;
            case 8:
                // Toggling the node itself tests the platform-to-entity direction, and only for a
                // node on a shown row.
                if (some->Node() && some->Node()->IsVisible())
                    some->Node()->SetExpanded(!some->Node()->Expanded());
                break;
            case 9:
                some->SetText(Numbered('t', pick(1000)));
                break;
            case 10:
                // Sorts either some's children or its siblings, ascending or descending at random.
                static_cast<TkvDataList*>(pick(2) ? some->SubDataList() : some->GetOwner())
                    ->Sort(pick(2) == 0);
                break;
            case 11:
                // continue skips the per-step Check, so when pick(3) is not 0 this step's changes
                // pile up with the next step's before any pass runs.
                if (pick(3) == 0) Check(what); // passes also come in bursts of several changes
                continue;
            case 15: {
                TShiftState shift;
                if (pick(2)) shift += ssShift;
                if (pick(2)) shift += ssCtrl;
                tree->SelectEntity(some, shift);
                // Pump lets the tree process what the selecting call queued before Check reads the
                // selection.
                Headless::Pump();
                break;
            }
            case 16:
                // Clearing one time in eight lets most runs grow past the five-entity threshold.
                if (pick(8) == 0) tree->ClearAll();
                break;
            }
            Check(what);
            // A failed ASSERT only leaves Check; HasFatalFailure ends the whole test so later
            // steps do not run on a broken tree.
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace
} // namespace kv::test
