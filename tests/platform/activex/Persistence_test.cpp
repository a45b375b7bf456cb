/*
 * Checks the test control's persistence through a binary stream and a property bag. The fixture
 * creates one control per test. Records reads the record count straight from a saved stream's
 * header, and Stream builds streams by hand in the same layout, so tests can inject unknown names,
 * newer versions, short values and wrong types. State renders the nine persisted properties as
 * text so that a failed load can be shown to change nothing. A fuzz test cuts, flips and replaces
 * bytes of a real stream and expects each load to fail or succeed without crashing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/com/HostHelpers.h"
#include "tests/platform/activex/ServerFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

class PersistenceTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        control = Create("kvTestServer.kvTestControl");
        ASSERT_TRUE(control);
    }
    void TearDown() override {
        control.Reset();
        ServerFixture::TearDown();
    }
    // A fresh Dispatch wrapper per call over the same control; swapping `control` changes which
    // object D and State read.
    Dispatch D() const { return Dispatch(control); }

    // The record count of a saved stream.
    static uint32_t Records(const std::vector<BYTE>& bytes) {
        // The count sits after the 4-byte magic, the 2-byte major and minor versions and the
        // 16-byte CLSID: 4 + 2 + 2 + 16 = 24, matching Stream's layout.
        uint32_t n = 0;
        std::memcpy(&n, bytes.data() + 24, 4);
        return n;
    }
    // The properties a load may change, as text.
    std::string State() const {
        std::string out;
        // Font and Tag are left out, so State compares only these nine properties.
        for (const char* name : {"Count", "Caption", "Ratio", "Active", "When", "Price", "Tone", "Small", "Color"})
            out += std::string(name) + "=" + D().Get(name).ToString() + ";";
        return out;
    }

    ComPtr<IDispatch> control;
};

TEST_F(PersistenceTest, OnlyPropertiesThatDifferFromTheirDefaultsAreSaved) {
    // A new control saves no records; after Count and Caption are set there are two, and resetting
    // Caption to "Test" drops it back to one.
    EXPECT_EQ(Records(SaveToStream(control.Get())), 0u);
    D().Put("Count", Variant(3));
    D().Put("Caption", Variant("Plan"));
    EXPECT_EQ(Records(SaveToStream(control.Get())), 2u);
    D().Put("Caption", Variant("Test"));
    EXPECT_EQ(Records(SaveToStream(control.Get())), 1u) << "back at its default";
}

TEST_F(PersistenceTest, ASavedStreamRestoresEveryTypeIntoANewControl) {
    D().Put("Count", Variant(12));
    D().Put("Caption", Variant("Gr\xC3\xBC\xC3\x9F" "e"));
    D().Put("Ratio", Variant(2.5));
    D().Put("Active", Variant(false));
    D().Put("When", Variant::FromDate(45123.25));
    D().Put("Price", Variant::FromCurrency(123456));
    D().Put("Tone", Variant(2));
    D().Put("Small", Variant(-7));
    D().Put("Color", Variant(0x123456));
    const std::vector<BYTE> saved = SaveToStream(control.Get());

    ComPtr<IDispatch> copy = Create("kvTestServer.kvTestControl");
    LoadFromStream(copy.Get(), saved);
    // State reads `control`, so the pointers are swapped to read the copy and swapped back to read
    // the original.
    std::swap(copy, control);
    const std::string restored = State();
    std::swap(copy, control);
    EXPECT_EQ(restored, State());
}

// Builds a stream by hand: header, then records of (name, type, bytes).
std::vector<BYTE> Stream(uint16_t major, const std::vector<std::tuple<std::string, VARTYPE, std::vector<BYTE>>>& records) {
    std::vector<BYTE> out = {'K', 'V', 'P', 'S'};
    auto put = [&](const void* p, size_t n) { out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + n); };
    uint16_t minor = 7;
    put(&major, 2);
    put(&minor, 2);
    put(&CLSID_kvTestControl, 16);
    uint32_t count = static_cast<uint32_t>(records.size());
    put(&count, 4);
    for (const auto& [name, vt, value] : records) {
        // Name lengths are 16-bit and value lengths 32-bit; nothing here checks that the name
        // fits.
        uint16_t n = static_cast<uint16_t>(name.size());
        put(&n, 2);
        put(name.data(), name.size());
        put(&vt, 2);
        uint32_t len = static_cast<uint32_t>(value.size());
        put(&len, 4);
        put(value.data(), value.size());
    }
    return out;
}

std::vector<BYTE> I4(int32_t v) {
    std::vector<BYTE> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

TEST_F(PersistenceTest, UnknownRecordsAreSkippedAndANewerMajorVersionIsRefused) {
    // The unknown name is skipped and the record after it still loads; major version 1 is accepted
    // whatever the minor.
    LoadFromStream(control.Get(), Stream(1, {{"FutureThing", VT_I4, I4(5)}, {"Count", VT_I4, I4(8)}}));
    EXPECT_EQ(D().Get("Count").ToInt(), 8);

    try {
        // The load is refused as a whole, so Count keeps the 8 from the previous load.
        LoadFromStream(control.Get(), Stream(2, {{"Count", VT_I4, I4(9)}}));
        FAIL() << "a newer major version must be refused";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), KV_E_STREAMNEWER);
        EXPECT_STREQ(e.what(), "The stream was written by a newer version");
    }
    EXPECT_EQ(D().Get("Count").ToInt(), 8);
}

TEST_F(PersistenceTest, ARefusedStreamChangesNothing) {
    D().Put("Caption", Variant("Kept"));
    const std::string before = State();
    // Each case must throw and leave State as before, which shows that a load checks everything
    // before it applies anything.
    const std::vector<std::vector<BYTE>> refused = {
        {},
        Stream(0, {}),
        Stream(1, {{"Count", VT_I4, {1, 2}}}),                       // a short value
        Stream(1, {{"Count", VT_I4, I4(-1)}}),                       // the setter refuses it
        Stream(1, {{"Count", VT_BSTR, {'x', 'y'}}}),                 // not a number
        Stream(1, {{"Count", VT_DISPATCH, std::vector<BYTE>(8)}}),   // not a stored type
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        EXPECT_THROW(LoadFromStream(control.Get(), refused[i]), EOleException) << "case " << i;
        EXPECT_EQ(State(), before) << "case " << i;
    }
    // The control must still accept ordinary calls after six refused loads.
    D().Put("Count", Variant(4));
    EXPECT_EQ(D().Get("Count").ToInt(), 4) << "the control still works";
}

TEST_F(PersistenceTest, EveryTruncationAndByteChangeIsRefusedOrLoadedNeverACrash) {
    D().Put("Count", Variant(5));
    D().Put("Caption", Variant("Plan"));
    D().Put("Ratio", Variant(0.75));
    const std::vector<BYTE> saved = SaveToStream(control.Get());
    ComPtr<IDispatch> target = Create("kvTestServer.kvTestControl");
    // Every prefix shorter than the full stream, including the empty one, must fail; the full
    // length is checked last.
    for (size_t n = 0; n < saved.size(); ++n) {
        std::vector<BYTE> cut(saved.begin(), saved.begin() + n);
        EXPECT_NE(kvLoadFromBytes(target.Get(), cut.data(), static_cast<ULONG>(cut.size())), S_OK) << n;
    }
    for (size_t i = 0; i < saved.size(); ++i)
        for (BYTE value : {BYTE(0), BYTE(0xFF), BYTE(saved[i] ^ 0x01), BYTE(0x80)}) {
            std::vector<BYTE> changed = saved;
            changed[i] = value;
            kvLoadFromBytes(target.Get(), changed.data(), static_cast<ULONG>(changed.size()));
        }
    // A fixed seed keeps the 300 rounds repeatable; lengths fall in 0 to 95.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<BYTE> noise(random() % 96);
        for (BYTE& b : noise)
            b = static_cast<BYTE>(random());
        // On odd rounds the first up-to-24 bytes are the real header, so the noise reaches record
        // parsing instead of being refused at the magic or version.
        if (round % 2 && !noise.empty()) std::memcpy(noise.data(), saved.data(), std::min(noise.size(), size_t(24)));
        kvLoadFromBytes(target.Get(), noise.data(), static_cast<ULONG>(noise.size()));
    }
    // After all the bad input, the same target must still load the real stream.
    EXPECT_EQ(kvLoadFromBytes(target.Get(), saved.data(), static_cast<ULONG>(saved.size())), S_OK);
    EXPECT_EQ(Dispatch(target).Get("Caption").ToString(), "Plan");
}

TEST_F(PersistenceTest, APropertyBagRoundTripsAndAFailedPutIsLoggedWhileTheRestLoad) {
    D().Put("Count", Variant(6));
    D().Put("Caption", Variant("Bagged"));
    D().Put("Tag", Variant(3.5));
    ComPtr<IPropertyBag> bag = SaveToBag(control.Get());
    auto contents = PropertyBagContents(bag.Get());
    // Font is an object property and is left out of the bag, while Tag, outside the stream
    // property list, is written to it.
    EXPECT_EQ(contents.count("Font"), 0u) << "objects are not bag values";
    EXPECT_EQ(contents.at("Caption").ToString(), "Bagged");

    ComPtr<IDispatch> copy = Create("kvTestServer.kvTestControl");
    LoadFromBag(copy.Get(), bag.Get());
    EXPECT_EQ(Dispatch(copy).Get("Count").ToInt(), 6);
    EXPECT_EQ(Dispatch(copy).Get("Tag").ToDouble(), 3.5);

    Variant bad(-3);
    std::u16string name = u"Count";
    // Overwrites Count with a value its setter rejects; the UTF-16 name is passed as an OLE
    // string.
    bag->Write(reinterpret_cast<LPCOLESTR>(name.c_str()), &bad.Raw());
    std::vector<std::string> errors;
    ComPtr<IDispatch> third = Create("kvTestServer.kvTestControl");
    // The failed put is logged as "name: message" and the load throws, but Caption still loads
    // into the new control.
    EXPECT_THROW(LoadFromBag(third.Get(), bag.Get(), &errors), EOleException);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Count: Count must not be negative");
    EXPECT_EQ(Dispatch(third).Get("Caption").ToString(), "Bagged") << "the rest loaded";
}

} // namespace
