// Rows, the row list and time items through IDispatch, by name, as a host
// calls them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "tests/gantt/GantFixture.h"

namespace kv::test {

using GantAutomationTest = GantTest;

// Drives gantt rows, the row list, time items, an item's layer and a row's DataLists object
// through IDispatch by member name, as a host would, then checks the native objects behind them.
// Facet queries a row for one of its interface versions and wraps it in Dispatch, so one row can
// be driven as IkvGantRow3, IkvGantRow2 or IGantRow. Paint is called before checks that depend on
// layout, such as Visible, the row rectangle or FindRowFromY. Nodes are removed to show that
// objects the host still holds then answer empty or fail.
template <class I> Dispatch Facet(TGantRow* row) {
    ComPtr<I> facet;
    EXPECT_EQ(row->ObjQueryInterface(I::Iid, facet.OutVoid()), S_OK);
    return Dispatch(ComPtr<IDispatch>(facet.Get()));
}

TEST_F(GantAutomationTest, EveryRowMemberByNameInTheNewestInterface) {
    TkvDataEntity_Tree* node = Node();
    TGantRow* row = RowOf(node);
    Dispatch host = Facet<IkvGantRow3>(row);
    struct Property {
        const char* name;
        Variant value;
    } properties[] = {
        {"DrawLayerStart", int32_t{2}},
        {"TimeItems_CanResize", false},
        {"CollisionDetect", true},
        {"DragEnable", true},
        {"TimeItems_CanMove", false},
        {"CollisionDetectBetweenLayers", true},
        {"TimeItems_CanChangeRow", false},
        {"TimeItems_SelectionColor", int32_t{0x00FF00}},
        {"TimeItems_HasSelectHandles", false},
        {"TimeItems_HasFocusRect", false},
        {"IncreaseRowHeightOnCollision", true},
        {"IncreaseRowHeightOnCollision_SuggestedHeightPerItem", int32_t{22}},
        {"DataListOnSubColUse", false},
    };
    // Each property is written and then read back by name; comparing through ToInt lets bool and
    // int values share one check.
    for (const Property& p : properties) {
        host.Put(p.name, p.value);
        EXPECT_EQ(host.Get(p.name).ToInt(), p.value.ToInt()) << p.name;
    }
    // The native getters confirm that the writes reached the row itself.
    EXPECT_EQ(row->DrawLayerStart(), 2);
    EXPECT_TRUE(row->CollisionDetect());
    EXPECT_EQ(row->TimeItems_SelectionColor, 0x00FF00);
    EXPECT_FALSE(row->DataListOnSubColUse);
    // SetUseSubCols(3) gives SubColCount 3, and DataListOnSubCol(4, 2) maps entry 4 of
    // DataListOnSubColTable to 2. A first argument of 10 and a DrawLayerStart of -1 are rejected
    // as OLE exceptions, and DrawLayerStart keeps its earlier 2.
    host.Call("SetUseSubCols", {int32_t{3}});
    EXPECT_EQ(host.Get("SubColCount").ToInt(), 3);
    host.Call("DataListOnSubCol", {int32_t{4}, int32_t{2}});
    EXPECT_EQ(row->DataListOnSubColTable[4], 2);
    EXPECT_THROW(host.Call("DataListOnSubCol", {int32_t{10}, int32_t{0}}), EOleException);
    EXPECT_THROW(host.Put("DrawLayerStart", int32_t{-1}), EOleException);
    EXPECT_EQ(row->DrawLayerStart(), 2);
    // TreeNode hands back the node's own interface pointer, compared as IDispatch.
    EXPECT_EQ(host.Get("TreeNode").ToDispatch().Get(), static_cast<IDispatch*>(node->Interface()));

    // Visible and the rectangle come from layout, so the view is painted first; the right edge
    // equals the gantt area's width.
    Paint();
    EXPECT_TRUE(host.Get("Visible").ToBool());
    VARIANT top, left, bottom, right;
    for (VARIANT* v : {&top, &left, &bottom, &right})
        VariantInit(v);
    // GetRect fills four VARIANTs as VT_I4 with the row's painted rectangle.
    ASSERT_EQ(row->Interface()->GetRect(&top, &left, &bottom, &right), S_OK);
    EXPECT_EQ(top.vt, VT_I4);
    EXPECT_EQ(top.lVal, row->Rect.Top);
    EXPECT_EQ(bottom.lVal, row->Rect.Bottom);
    EXPECT_EQ(right.lVal, gant->GA()->Width());
}

TEST_F(GantAutomationTest, TheOlderInterfacesSpellTheCollisionMembersTheirOwnWay) {
    TGantRow* row = RowOf(Node());
    // Both older interfaces spell the members CollitionDetect and CollitionDetectBetweenLayers;
    // the newer spelling is unknown to them and throws. IGantRow also lacks TimeItems_CanMove.
    for (Dispatch host : {Facet<IkvGantRow2>(row), Facet<IGantRow>(row)}) {
        host.Put("CollitionDetect", true);
        EXPECT_TRUE(row->CollisionDetect());
        host.Put("CollitionDetectBetweenLayers", true);
        EXPECT_TRUE(host.Get("CollitionDetectBetweenLayers").ToBool());
        host.Put("CollitionDetect", false);
        EXPECT_FALSE(row->CollisionDetect());
        EXPECT_THROW(host.Get("CollisionDetect"), EOleException);
        // Resets the flag natively, so the second interface starts from false and its read-back
        // proves its own write.
        row->CollisionDetectBetweenLayers = false;
    }
    EXPECT_THROW(Facet<IGantRow>(row).Get("TimeItems_CanMove"), EOleException);
}

TEST_F(GantAutomationTest, TimeItemMembersByName) {
    TkvDataEntity_Tree* node = Node();
    TkvDataEntity_GantTime* item = gant->AddGantTime(node, 0);
    Dispatch host(ComPtr<IDispatch>(item->Interface2()));
    // Start and Stop travel as doubles, offsets from the fixture's Day0.
    host.Put("Start", Variant(Day0 + 1));
    host.Put("Stop", Variant(Day0 + 3));
    EXPECT_EQ(item->Start, Day0 + 1);
    EXPECT_EQ(host.Get("Stop").ToDouble(), Day0 + 3);
    // Each entry pairs a member name with the item field it must land in, so both the native field
    // and the value read back are checked.
    struct Field {
        const char* name;
        int32_t value;
        const int32_t* field;
    } fields[] = {{"Color", 0x112233, &item->Color},      {"FixedSize", 12, &item->FixedSize},
                  {"ImageIndex", 4, &item->ImageIndex},   {"TopInset", 2, &item->TopInset},
                  {"BottomInset", 3, &item->BottomInset}, {"SubCol", 2, &item->SubCol}};
    for (const Field& f : fields) {
        host.Put(f.name, f.value);
        EXPECT_EQ(*f.field, f.value) << f.name;
        EXPECT_EQ(host.Get(f.name).ToInt(), f.value) << f.name;
    }
    // Style 6 maps to tsRomb; 9 is rejected and the style stays tsRomb.
    host.Put("Style", int32_t{6});
    EXPECT_EQ(item->Style, tsRomb);
    EXPECT_THROW(host.Put("Style", int32_t{9}), EOleException);
    EXPECT_EQ(item->Style, tsRomb);
    Paint();
    // Row is read after painting, so the item's row reports Visible.
    ComPtr<IDispatch> row = host.Get("Row").ToDispatch();
    EXPECT_TRUE(Dispatch(row).Get("Visible").ToBool());
    // The entity's own members are there too.
    host.Put("UserIntegerReference", int32_t{77});
    EXPECT_EQ(item->UserIntegerReference(), 77);
    EXPECT_TRUE(host.Get("CanEdit").ToBool());
    host.Call("DoInfoPush");
}

TEST_F(GantAutomationTest, AnItemsLayerAnswersItsRowAndTheListMembersByName) {
    TkvDataEntity_Tree* node = Node();
    TkvDataEntity_GantTime* item = Item(node, 1, 2, 1);
    Dispatch host(ComPtr<IDispatch>(item->Interface2()));
    // OwningDataList is the item's layer; querying it for IkvDataList_GantRow reaches its Row and
    // list members. The item sits in layer 1, so Add there brings Layer(1) to two items.
    ComPtr<IDispatch> owner = host.Get("OwningDataList").ToDispatch();
    ComPtr<IkvDataList_GantRow> layerFacet;
    ASSERT_EQ(owner->QueryInterface(IkvDataList_GantRow::Iid, layerFacet.OutVoid()), S_OK);
    Dispatch layer(ComPtr<IDispatch>(layerFacet.Get()));
    ComPtr<IDispatch> row = layer.Get("Row").ToDispatch();
    EXPECT_EQ(row.Get(), static_cast<IDispatch*>(RowOf(node)->Interface()));
    EXPECT_EQ(layer.Call("Count").ToInt(), 1);
    layer.Call("Add");
    EXPECT_EQ(RowOf(node)->Layer(1)->Count(), 2);
    // The layer outlives its row for the host that holds it, and has no row then.
    gant->TreeView()->RemoveEntity(node);
    EXPECT_EQ(layer.Get("Row").ToDispatch().Get(), nullptr);
    EXPECT_EQ(layer.Call("Count").ToInt(), 0);
}

TEST_F(GantAutomationTest, TheRowListsFindsAndItsIndexOutsideTheRows) {
    TkvDataEntity_Tree* a = Node();
    TkvDataEntity_Tree* b = Node();
    // One object serves as the UserReference of both nodes.
    ComPtr<IDispatch> ref(gant->TreeView()->RootList()->Interface());
    // As a host sets them: through the entities' interfaces.
    Dispatch(ComPtr<IDispatch>(a->Interface())).Put("UserReference", Variant(ref.Get()));
    Dispatch(ComPtr<IDispatch>(b->Interface())).Put("UserReference", Variant(ref.Get()));
    Paint();
    Dispatch rows(ComPtr<IDispatch>(gant->RowList->Interface()));
    EXPECT_EQ(rows.Call("Count").ToInt(), 2);
    // Rows are compared by IUnknown identity because the returned dispatch pointer need not be the
    // row's own IDispatch; a null dispatch matches only a null row.
    auto same = [](const Variant& v, TGantRow* row) {
        ComPtr<IUnknown> one, other;
        ComPtr<IDispatch> d = v.ToDispatch();
        if (!d) return row == nullptr;
        d->QueryInterface(IUnknown::Iid, one.OutVoid());
        row->ObjQueryInterface(IUnknown::Iid, other.OutVoid());
        return one.Get() == other.Get();
    };
    // GantRow is zero-based, so index 1 is b, the second node. Indexes -1 and 2 fall outside the
    // two rows and give null instead of throwing.
    EXPECT_TRUE(same(rows.Get("GantRow", {int32_t{1}}), RowOf(b)));
    EXPECT_EQ(rows.Get("GantRow", {int32_t{-1}}).ToDispatch().Get(), nullptr);
    EXPECT_EQ(rows.Get("GantRow", {int32_t{2}}).ToDispatch().Get(), nullptr);
    EXPECT_TRUE(
        same(rows.Call("FindRowFromTreeNode", {Variant(static_cast<IDispatch*>(a->Interface()))}), RowOf(a)));
    EXPECT_TRUE(
        same(rows.Call("FindRowFromTreeNodeDataEntityUserReference", {Variant(ref.Get())}), RowOf(b)));
    // FindRowFromY uses the painted layout: 20 lands in b's row and 18 gives null.
    EXPECT_TRUE(same(rows.Call("FindRowFromY", {int32_t{20}}), RowOf(b)));
    EXPECT_EQ(rows.Call("FindRowFromY", {int32_t{18}}).ToDispatch().Get(), nullptr);
}

// The row's layers as one two-level list: every row interface hands out the
// same object, layers appear on demand, the searches walk every layer in
// order, the selection moves across layers, and the host can neither swap nor
// drop a layer: the row frees its layers itself when it goes.
TEST_F(GantAutomationTest, DataListsAnswersTheRowsLayersByName) {
    TkvDataEntity_Tree* node = Node();
    TkvDataEntity_GantTime* first = Item(node, 1, 2, 0);
    TkvDataEntity_GantTime* second = Item(node, 3, 4, 2);
    TGantRow* row = RowOf(node);
    // DataLists from each interface version must be one object, checked by IUnknown identity.
    ComPtr<IDispatch> object = Facet<IkvGantRow3>(row).Get("DataLists").ToDispatch();
    ASSERT_TRUE(object);
    for (Dispatch older : {Facet<IkvGantRow2>(row), Facet<IGantRow>(row)}) {
        ComPtr<IUnknown> a, b;
        ASSERT_EQ(older.Get("DataLists").ToDispatch()->QueryInterface(IUnknown::Iid, a.OutVoid()), S_OK);
        ASSERT_EQ(object->QueryInterface(IUnknown::Iid, b.OutVoid()), S_OK);
        EXPECT_EQ(a.Get(), b.Get());
    }
    Dispatch lists(object);
    // at wraps an index as the argument list of an indexed member; layer fetches one layer through
    // the DataList property.
    auto at = [](int index) { return std::vector<Variant>{Variant(int32_t{index})}; };
    auto layer = [&](int index) { return lists.Get("DataList", at(index)).ToDispatch(); };
    // The same object, compared by identity.
    auto is = [](const Variant& got, TkvDataEntity* entity) {
        ComPtr<IDispatch> object = got.ToDispatch();
        if (!object || !entity) return !object && !entity;
        ComPtr<IUnknown> identity;
        object->QueryInterface(IUnknown::Iid, identity.OutVoid());
        return identity.Get() == entity->Identity();
    };

    // Items in layers 0 and 2 make three layers, with layer 1 existing but empty.
    EXPECT_EQ(lists.Call("Count").ToInt(), 3);
    EXPECT_TRUE(is(Dispatch(layer(0)).Get("Items", at(0)), first));
    EXPECT_EQ(Dispatch(layer(1)).Call("Count").ToInt(), 0);
    EXPECT_EQ(lists.Call("IndexOf", {Variant(layer(2).Get())}).ToInt(), 2);
    EXPECT_EQ(
        lists.Call("IndexOf", {Variant(static_cast<IDispatch*>(gant->TreeView()->RootList()->Interface()))})
            .ToInt(),
        -1);
    // A layer asked for beyond the last is made, with those before it.
    EXPECT_EQ(Dispatch(layer(4)).Call("Count").ToInt(), 0);
    // Asking for layer 4 created layers 3 and 4. The rejected requests at -1 and past MaxLayer
    // create none, so the count stays 5.
    EXPECT_EQ(row->LayerCount(), 5);
    EXPECT_THROW(layer(-1), EOleException);
    EXPECT_THROW(layer(TGantRow::MaxLayer + 1), EOleException);
    EXPECT_EQ(row->LayerCount(), 5);

    // Searches over all layers, first in layer order; an Empty reference never matches.
    // The host's object as IDispatch hands it over.
    ComPtr<IDispatch> ref;
    ASSERT_EQ(gant->TreeView()->RootList()->Identity()->QueryInterface(IDispatch::Iid, ref.OutVoid()), S_OK);
    // Both items carry integer reference 7, so the layer-order search returns first. The string
    // "5" on second matches the integer 5 argument.
    first->SetUserIntegerReference(7);
    second->SetUserIntegerReference(7);
    second->SetUserVariantReference(Variant("5"));
    second->SetUserReference(ref);
    EXPECT_TRUE(is(lists.Call("FindFromUserIntegerReference", {Variant(int32_t{7})}), first));
    EXPECT_TRUE(is(lists.Call("FindFromUserIntegerReference", {Variant(int32_t{8})}), nullptr));
    EXPECT_TRUE(is(lists.Call("FindFromUserVariantReference", {Variant(int32_t{5})}), second));
    EXPECT_TRUE(is(lists.Call("FindFromUserVariantReference", {Variant()}), nullptr));
    EXPECT_TRUE(is(lists.Call("FindFromUserReference", {Variant(ref.Get())}), second));

    // The selection across layers.
    EXPECT_TRUE(is(lists.Call("FindSelected"), nullptr));
    lists.Call("SelectDataEntity", {Variant(static_cast<IDispatch*>(first->Interface()))});
    EXPECT_TRUE(is(lists.Call("FindSelected"), first));
    // SelectNext moves the selection from first to second and deselects first; SelectPrev moves it
    // back, and ClearSelections leaves neither selected.
    lists.Call("SelectNext");
    EXPECT_FALSE(first->Selected());
    EXPECT_TRUE(is(lists.Call("FindSelected"), second));
    lists.Call("SelectPrev");
    EXPECT_TRUE(is(lists.Call("FindSelected"), first));
    lists.Call("ClearSelections");
    EXPECT_FALSE(first->Selected() || second->Selected());

    // The layers stay the row's.
    Variant foreign(static_cast<IDispatch*>(gant->TreeView()->RootList()->Interface()));
    Variant own(layer(0).Get());
    // Adding, replacing, removing, deleting or clearing layers all throw, as does adding a time
    // item as a layer. The row keeps its five layers, with first still in layer 0.
    EXPECT_THROW(lists.Call("Add", {foreign}), EOleException);
    EXPECT_THROW(lists.Put("DataList", foreign, at(0)), EOleException);
    EXPECT_THROW(lists.Call("Remove", {own}), EOleException);
    EXPECT_THROW(lists.Call("Delete", {Variant(int32_t{0})}), EOleException);
    EXPECT_THROW(lists.Call("Clear"), EOleException);
    EXPECT_THROW(lists.Call("Add", {Variant(static_cast<IDispatch*>(first->Interface()))}), EOleException);
    EXPECT_EQ(row->LayerCount(), 5);
    EXPECT_EQ(row->Layer(0)->GetItem(0), first);

    // Held past its row: empty, and its members fail or answer nothing.
    gant->TreeView()->RemoveEntity(node);
    // Once the node is removed, the held object reports Count 0, fetching a layer throws, and
    // searches return null.
    EXPECT_EQ(lists.Call("Count").ToInt(), 0);
    EXPECT_THROW(layer(0), EOleException);
    EXPECT_TRUE(is(lists.Call("FindFromUserIntegerReference", {Variant(int32_t{7})}), nullptr));
}

} // namespace kv::test
