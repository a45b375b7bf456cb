// Random inserts, deletes, moves, loads, unloads, hides and selections on a
// loadable row axis, checked after every step against a plain list of all
// items: zones, count, contiguity, indexes, identities and matrix shape.
#include <map>
#include <random>

#include "grid/TAxisContentList.h"
#include "tests/grid/GridFixture.h"

namespace kv::test {
namespace {

// The parameter is the random seed. model holds each row's identity by index, with -1 for the
// header, and idOf maps each loaded item to the identity the load hook gave it.
class AxisPropertyTest : public GridFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        Build(3, 0);
        for (int i = 0; i < 2000; ++i)
            model.push_back(nextId++);
        // The header goes in at the front so that model indexes match axis indexes: ids 0 to 1999
        // then sit at indexes 1 to 2000.
        model.insert(model.begin(), -1); // the header
        Y().AppendVirtual(2000);
        // The header is loaded already, so the load hook never reports it; it is registered by
        // hand.
        idOf[Y().ItemAtPos(0)] = -1;
        root->OnVirtualLoadItem =
            TOnVirtualLoadItem::Closure([this](TBabGridCell*, TAxisContentItem* item, bool rows) {
                // The identity is read from the model at the item's current index, so a row loaded
                // after moves or deletes still gets the right identity.
                if (rows) idOf[item] = model.at(item->Index());
            });
        root->OnVirtualUnloadItem = TOnVirtualUnloadItem::Closure(
            [this](TBabGridCell*, TAxisContentItem* item, bool& can, bool perform, bool rows) {
                // The unload hook is called first with perform false to ask consent, answered by
                // hostAllows, and then with perform true to carry it out.
                if (!perform) {
                    can = hostAllows;
                    return;
                }
                if (!rows) return;
                // When the items are not kept, the row leaves the axis count, so the model drops
                // it too; when kept, the row turns virtual and keeps its place.
                if (!keepItems) model.erase(model.begin() + item->Index());
                idOf.erase(item);
            });
        root->OnKeepAsVirtual = TOnKeepAsVirtual::Closure(
            [this](TBabGridCell*, TAxisContentItem*, bool& keep, bool) { keep = keepItems; });
    }

    int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void Check(const std::string& step) {
        SCOPED_TRACE(step);
        // Check requires every loaded item to be known with its model identity, shown items to
        // round-trip through their visible index, and idOf to hold exactly as many items as are
        // loaded, so none lingers.
        ExpectConsistent(*root, step);
        ASSERT_EQ(Y().Count(), static_cast<int>(model.size()));
        for (int pos = 0; pos < Y().LoadedCount(); ++pos) {
            TAxisContentItem* item = Y().ItemAtPos(pos);
            ASSERT_TRUE(idOf.count(item)) << "an item the host never saw at position " << pos;
            ASSERT_EQ(idOf[item], model[item->Index()]) << "index " << item->Index();
            if (!item->Hidden()) {
                ASSERT_EQ(Y().IndexFromVisible(Y().VisibleIndex(item->Index())), item->Index());
            }
        }
        ASSERT_EQ(static_cast<int>(idOf.size()), Y().LoadedCount());
    }

    std::mt19937 rng{GetParam()};
    std::vector<int> model; // every row's identity, in index order
    std::map<TAxisContentItem*, int> idOf;
    int nextId = 0;
};

TEST_P(AxisPropertyTest, TheAxisAgreesWithAPlainList) {
    for (int step = 0; step < 300; ++step) {
        const int fixed = Y().FixedCount();
        const int count = Y().Count();
        const int op = Random(0, 9);
        std::string name;
        // Loads may reset the window; only an explicit unload drops items for good.
        keepItems = true;
        if (op == 0) {
            // The upper bound is count itself, so an insert may append at the end.
            const int index = Random(fixed, count);
            name = "insert " + std::to_string(index);
            TAxisContentItem* item = Y().Insert(index);
            model.insert(model.begin() + index, nextId);
            idOf[item] = nextId++;
        } else if (op == 1 && count > fixed) {
            const int index = Random(fixed, count - 1);
            name = "delete " + std::to_string(index);
            // The item is looked up before the delete, because its place cannot be found
            // afterwards.
            TAxisContentItem* item = Y().IsLoaded(index) ? Y().ItemAtPos(Y().IndexToPos(index)) : nullptr;
            Y().Delete(index);
            if (item) idOf.erase(item);
            model.erase(model.begin() + index);
        } else if (op == 2 && count > fixed + 1) {
            const int from = Random(fixed, count - 1), to = Random(fixed, count - 1);
            name = "move " + std::to_string(from) + " to " + std::to_string(to);
            // A far move grows the window to both items; the host lets the rest go first.
            Y().Move(from, to);
            // The model repeats the move as an erase and then an insert at to, counting to after
            // the erase.
            const int id = model[from];
            model.erase(model.begin() + from);
            model.insert(model.begin() + to, id);
        } else if ((op == 3 || op == 4) && count > fixed) {
            const int index = Random(fixed, count - 1);
            name = "load " + std::to_string(index);
            // Item loads the row if needed; loading changes no identity, so the model is
            // untouched.
            TAxisContentItem* item = Y().Item(index);
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(item->Index(), index);
        } else if (op == 5 || op == 6) {
            hostAllows = Random(0, 3) != 0;
            keepItems = Random(0, 2) != 0;
            name = std::string("unload, host ") + (hostAllows ? "yes" : "no") + ", keep " +
                   (keepItems ? "true" : "false");
            if (Random(0, 1)) {
                // Half the time the latest-load range is cleared, so UnloadFar has no recent range
                // to keep.
                Y().LastLoadedLo = Y().LastLoadedHi = -1;
            }
            Y().UnloadFar();
        } else if (op == 7) {
            hostAllows = Random(0, 1) != 0;
            keepItems = Random(0, 2) != 0;
            name = std::string("reset, keep ") + (keepItems ? "true" : "false");
            Y().ResetWindow();
        } else if (op == 8 && Y().LoadedCount() > fixed) {
            TAxisContentItem* item = Y().ItemAtPos(Random(fixed, Y().LoadedCount() - 1));
            name = "hide " + std::to_string(item->Index());
            item->SetHidden(!item->Hidden());
        } else if (op == 9 && Y().LoadedCount() > fixed) {
            // A loaded position is turned into a row index, so the selected row is always a loaded
            // one.
            const int row = Y().PosToIndex(Random(fixed, Y().LoadedCount() - 1));
            name = "select " + std::to_string(row);
            TBabCell* cell = Cell(Random(0, 2), row);
            ASSERT_NE(cell, nullptr);
            cell->SetSelected(!cell->GetSelected());
        } else {
            continue;
        }
        Check(std::to_string(step) + ": " + name);
        // Stops at the first fatal failure so later steps do not stack errors on a broken axis.
        if (HasFatalFailure()) return;
        // Selected rows are never unloaded.
        root->Matrix().ForEachCell([&](TBabCell* cell) {
            if (cell->GetSelected()) {
                ASSERT_TRUE(Y().IsLoaded(cell->RowIndex()));
            }
        });
    }
}

// Eight seeds give eight different sequences, each repeatable.
INSTANTIATE_TEST_SUITE_P(Seeds, AxisPropertyTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

} // namespace
} // namespace kv::test
