// Random sequences of operations on a plain and a virtual list, compared after
// every step with a plain vector that holds what each item should be.
#include <gtest/gtest.h>

#include <random>

#include "model/TkvDataList.h"
#include "platform/rtl/Exceptions.h"
#include "tests/model/ListInvariants.h"
#include "tests/model/RecordingController.h"

using namespace kv;
using namespace kv::test;

namespace {

// One list and what the application believes it holds: the number of the
// item at every index. VirtualLoad fills an entity from it.
struct Modelled {
    // The handlers are installed before the list is filled. A virtual entity loads its number from
    // items at its own index, and sorting compares numbers three-way as -1, 0 or 1.
    explicit Modelled(bool virtualList, int initial) {
        rec.OnVirtualLoad = [this](TkvDataEntity* e) { e->SetUserIntegerReference(items.at(e->Index())); };
        rec.Controller.EntityCompare = [](TkvDataEntity* x, TkvDataEntity* y) {
            return x->UserIntegerReference() < y->UserIntegerReference()
                       ? -1
                       : (x->UserIntegerReference() > y->UserIntegerReference() ? 1 : 0);
        };
        // A virtual list's model is filled first, since its items stay unloaded until read. A
        // plain list gets each number as it is added.
        if (virtualList) {
            for (int i = 0; i < initial; ++i)
                items.push_back(NextNumber++);
            list->AddVirtual(initial);
        } else {
            for (int i = 0; i < initial; ++i)
                list->Add()->SetUserIntegerReference(Number(items.size()));
        }
    }
    // Inserts a fresh number into the model at the given position and returns it for the entity.
    // NextNumber is static, so numbers stay distinct across both lists and every sort has a single
    // correct order.
    int Number(size_t at) {
        items.insert(items.begin() + static_cast<long>(at), NextNumber);
        return NextNumber++;
    }
    ::testing::AssertionResult Agrees() {
        if (auto result = ListInvariantsHold(list.Get()); !result) return result;
        if (list->Count() != static_cast<int>(items.size()))
            return ::testing::AssertionFailure() << "count " << list->Count() << " against " << items.size();
        for (int i = list->VirtualBefore(); i < list->VirtualBefore() + list->WindowSize(); ++i)
            if (list->GetItem(i)->UserIntegerReference() != items[i])
                return ::testing::AssertionFailure()
                       << "item " << i << " holds " << list->GetItem(i)->UserIntegerReference()
                       << " instead of " << items[i];
        return ::testing::AssertionSuccess();
    }

    static inline int NextNumber = 0;
    RecordingController rec;
    ListHolder list{&rec.Controller};
    std::vector<int> items;
};

// The fixed seed makes each run repeatable, and a failure message names the step and the
// operation.
void RunRandomSequence(unsigned seed, bool virtualLists, int steps) {
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // The virtual lists start with 1500 and 700 items, more than the 501 entities at which the
    // virtual tests see the window compacted.
    Modelled lists[2] = {Modelled(virtualLists, virtualLists ? 1500 : 40),
                         Modelled(virtualLists, virtualLists ? 700 : 10)};

    for (int step = 0; step < steps; ++step) {
        Modelled& m = lists[pick(0, 1)];
        Modelled& other = &m == &lists[0] ? lists[1] : lists[0];
        int count = m.list->Count();
        // op picks a weighted operation: 0-19 insert, 20-34 delete, 35-49 move, 50-74 read, 75-76
        // sort, 77-89 change owner, 90-94 toggle unloading, 95-99 add virtual items.
        int op = pick(0, 99);
        std::string what;
        if (op < 20) {
            // The range runs one past each end. -1 and count + 1 test the refusals, while 0
            // through count are valid places to insert.
            int at = pick(-1, count + 1);
            what = "Insert " + std::to_string(at);
            if (at < 0 || at > count) {
                EXPECT_THROW(m.list->Insert(at), EListError);
            } else {
                TkvDataEntity* e = m.list->Insert(at);
                e->SetUserIntegerReference(m.Number(at));
            }
        } else if (op < 35) {
            int at = pick(-1, count);
            what = "Delete " + std::to_string(at);
            // An out-of-range delete is expected to do nothing rather than throw, so the model
            // changes only for a valid index.
            m.list->Delete(at);
            if (at >= 0 && at < count) m.items.erase(m.items.begin() + at);
        } else if (op < 50) {
            int from = pick(-1, count), to = pick(-1, count);
            what = "Move " + std::to_string(from) + " " + std::to_string(to);
            if (from < 0 || from >= count || to < 0 || to >= count) {
                EXPECT_THROW(m.list->Move(from, to), EListError);
            } else {
                m.list->Move(from, to);
                int number = m.items[from];
                m.items.erase(m.items.begin() + from);
                // The model mirrors Move as an erase at from, then an insert at to in the
                // shortened vector.
                m.items.insert(m.items.begin() + to, number);
            }
        } else if (op < 75) {
            int at = pick(-1, count);
            what = "Read " + std::to_string(at);
            TkvDataEntity* e = m.list->GetItem(at);
            // Out-of-range reads answer nil. In-range reads must match the model's number and
            // report their own index.
            if (at < 0 || at >= count) {
                EXPECT_EQ(e, nullptr);
            } else {
                ASSERT_NE(e, nullptr) << what;
                EXPECT_EQ(e->UserIntegerReference(), m.items[at]) << what;
                EXPECT_EQ(e->GetIndex(), at) << what;
            }
        } else if (op < 77) {
            bool descending = pick(0, 1) == 1;
            what = descending ? "Sort descending" : "Sort";
            m.list->Sort(descending);
            // The comparer orders by ascending number, so the model sorts ascending and is
            // reversed for a descending sort.
            std::sort(m.items.begin(), m.items.end());
            if (descending) std::reverse(m.items.begin(), m.items.end());
        } else if (op < 90) {
            // An empty list has nothing to move. The continue also skips the agreement check for
            // this step.
            if (count == 0) continue;
            int from = pick(0, count - 1), to = pick(-1, other.list->Count() + 1);
            what = "ChangeOwner " + std::to_string(from) + " " + std::to_string(to);
            TkvDataEntity* e = m.list->GetItem(from);
            if (to < 0 || to > other.list->Count()) {
                EXPECT_THROW(e->ChangeOwner(other.list.Get(), to), EListError);
            } else {
                e->ChangeOwner(other.list.Get(), to);
                // The number is inserted into the other model before it is erased here, because
                // m.items[from] is read for the insert.
                other.items.insert(other.items.begin() + to, m.items[from]);
                m.items.erase(m.items.begin() + from);
            }
        } else if (op < 95) {
            // Toggles whether the controller allows unloading, so compaction is exercised both
            // with and without releases.
            m.rec.AllowUnload = !m.rec.AllowUnload;
            what = "Toggle unloading";
        } else {
            // Plain lists get no virtual items, so the step is skipped.
            if (!virtualLists) continue;
            int n = pick(0, 300);
            what = "AddVirtual " + std::to_string(n);
            for (int i = 0; i < n; ++i)
                m.items.push_back(Modelled::NextNumber++);
            m.list->AddVirtual(n);
        }
        ASSERT_TRUE(lists[0].Agrees()) << "after step " << step << ": " << what;
        ASSERT_TRUE(lists[1].Agrees()) << "after step " << step << ": " << what;
    }
    // Every item, read in full, is what the application believes.
    for (Modelled& m : lists)
        for (int i = 0; i < m.list->Count(); ++i)
            ASSERT_EQ(m.list->GetItem(i)->UserIntegerReference(), m.items[i]) << i;
}

TEST(DataListProperty, RandomOperationsOnPlainListsMatchTheModel) {
    for (unsigned seed : {1u, 2u, 3u})
        RunRandomSequence(seed, false, 1000);
}

TEST(DataListProperty, RandomOperationsOnVirtualListsMatchTheModel) {
    for (unsigned seed : {11u, 12u, 13u})
        RunRandomSequence(seed, true, 600);
}

} // namespace
