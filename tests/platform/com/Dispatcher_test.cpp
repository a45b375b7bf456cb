/*
 * Drives the test object's dispatcher in three ways: by name through the Dispatch helper, by raw
 * Invoke with hand-built DISPPARAMS, and through the vtable for comparison. The tests cover
 * coercion, optional and named arguments, by-reference writes, property get, put and
 * put-by-reference, and errors surfacing as DISP_E_EXCEPTION or EOleException. They also cover
 * case-blind lookup, per-interface ids and the result codes for malformed calls. Each test gets a
 * fresh object, so properties start from their initial values.
 */
#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "tests/platform/com/TestObject.h"

using namespace kv;

namespace {

struct DispatcherTest : ::testing::Test {
    ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(kvTestCreateObject());
    // Shares the fixture's object, so a put through host is visible to a raw Invoke and the other
    // way round.
    Dispatch host{object};

    // A raw Invoke; args in declaration order, the put value (if any) named.
    HRESULT RawInvoke(DISPID id, WORD flags, std::vector<Variant> args, Variant* result = nullptr,
                      UINT* argError = nullptr, std::vector<DISPID> named = {}) {
        // Invoke wants arguments last first, so they are pushed reversed; for {a, b} rgvarg is [b,
        // a], and argError indexes that reversed array.
        std::vector<VARIANT> raw;
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            raw.push_back(it->Raw());
        // The last arguments are the named ones: reversed, they lead rgvarg as they must.
        std::vector<VARIANT>& ordered = raw;
        // Named DISPIDs label the first entries of rgvarg, which are the call's trailing
        // arguments; empty vectors become null pointers.
        DISPPARAMS params{ordered.empty() ? nullptr : ordered.data(), named.empty() ? nullptr : named.data(),
                          UINT(ordered.size()), UINT(named.size())};
        EXCEPINFO exception{};
        // The VARIANT structs in raw are copies, so their strings and objects still belong to the
        // Variants in args, which live through the call.
        HRESULT hr = object->Invoke(id, GUID_NULL, 0, flags, &params, result ? result->Out() : nullptr,
                                    &exception, argError);
        // Read even on success; the zeroed EXCEPINFO then gives empty strings and scode 0, so one
        // call's message never carries over to the next.
        lastMessage = Utf8FromBstr(exception.bstrDescription);
        lastSource = Utf8FromBstr(exception.bstrSource);
        lastScode = exception.scode;
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        return hr;
    }

    std::string lastMessage, lastSource;
    SCODE lastScode{0};
};

// Turns any result into text for comparison with the expected strings.
std::string Text(const Variant& v) {
    return v.ToString();
}

} // namespace

TEST_F(DispatcherTest, CallsThroughTheVtable) {
    auto test = object.As<ITestObject>();
    int32_t sum = 0;
    EXPECT_EQ(test->Add(2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 5);
    int32_t whole = 0;
    double fraction = 0;
    // Split truncates toward zero and the fraction keeps the sign: -2.25 gives -2 and -0.25.
    EXPECT_EQ(test->Split(-2.25, &whole, &fraction), S_OK);
    EXPECT_EQ(whole, -2);
    EXPECT_DOUBLE_EQ(fraction, -0.25);
    int32_t a = 1;
    BSTR b = BstrFromUtf8("x");
    // Swap on this object increments the integer and appends "!" in place: 1 becomes 2 and "x"
    // becomes "x!".
    EXPECT_EQ(test->Swap(&a, &b), S_OK);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(Utf8FromBstr(b), "x!");
    SysFreeString(b);
}

TEST_F(DispatcherTest, CallsEveryArgumentKindByName) {
    EXPECT_EQ(host.Call("Add", {Variant(2), Variant(3)}).ToInt(), 5);
    // A lower-case name still resolves; "2" becomes 2 and 3.6 rounds to 4, so the sum is 6.
    EXPECT_EQ(host.Call("add", {Variant("2"), Variant(3.6)}).ToInt(), 6) << "arguments are coerced";
    Variant scaled = host.Call("Scale", {Variant(1.5), Variant(2)});
    EXPECT_EQ(scaled.Type(), VT_R8);
    EXPECT_DOUBLE_EQ(scaled.ToDouble(), 3.0);
    // Dates pass as day numbers: 45000 gives 45001, still typed VT_DATE.
    Variant day = host.Call("NextDay", {Variant::FromDate(45000)});
    EXPECT_EQ(day.Type(), VT_DATE);
    EXPECT_EQ(day.ToDate(), 45001);
    Variant negated = host.Call("Negate", {Variant(0)});
    EXPECT_EQ(negated.Type(), VT_BOOL);
    EXPECT_EQ(negated.Raw().boolVal, VARIANT_TRUE);
    EXPECT_EQ(host.Call("Negate", {Variant(5)}).Raw().boolVal, VARIANT_FALSE) << "any non-zero is true";
    EXPECT_EQ(Text(host.Call("Greet", {Variant("J\xC3\xBCrgen\xF0\x9F\x98\x80")})),
              "Hi J\xC3\xBCrgen\xF0\x9F\x98\x80 (8)")
        << "the BSTR counts UTF-16 units";

    Variant same = host.Call("Identity", {Variant(object.Get())});
    EXPECT_EQ(same.Type(), VT_DISPATCH);
    EXPECT_EQ(same.Raw().pdispVal, object.Get());
    EXPECT_EQ(host.Call("Identity", {Variant()}).Raw().pdispVal, nullptr) << "Empty passes as nil";

    // Describe reports the type an argument arrives with and its value, or Missing.
    EXPECT_EQ(Text(host.Call("Describe", {Variant(5)})), "I4:5");
    EXPECT_EQ(Text(host.Call("Describe", {Variant("x")})), "String:x");
    EXPECT_EQ(Text(host.Call("Describe", {Variant::Missing()})), "Missing");
}

TEST_F(DispatcherTest, FillsOptionalArguments) {
    EXPECT_EQ(host.Call("Sum", {Variant(1)}).ToInt(), 11) << "b defaults to 10, c is missing";
    EXPECT_EQ(host.Call("Sum", {Variant(1), Variant(2)}).ToInt(), 3);
    EXPECT_EQ(host.Call("Sum", {Variant(1), Variant(2), Variant("3")}).ToInt(), 6);
    // A Missing b takes its default 10, giving 1 + 10 + 3 = 14.
    EXPECT_EQ(host.Call("Sum", {Variant(1), Variant::Missing(), Variant(3)}).ToInt(), 14);
    EXPECT_EQ(Text(host.Call("Greeting")), "Hello, world");
    EXPECT_EQ(Text(host.Call("Greeting", {Variant("you")})), "Hello, you");
}

TEST_F(DispatcherTest, WritesByReferenceArguments) {
    Variant whole, fraction;
    // The referenced Variants start empty; the callee gives them their types, I4 for the whole
    // part and R8 for the fraction.
    host.Call("Split", {Variant(2.75), Variant::ByRef(whole), Variant::ByRef(fraction)});
    EXPECT_EQ(whole.Type(), VT_I4);
    EXPECT_EQ(whole.ToInt(), 2);
    EXPECT_EQ(fraction.Type(), VT_R8);
    EXPECT_DOUBLE_EQ(fraction.ToDouble(), 0.75);

    Variant a(5), b("x");
    host.Call("Swap", {Variant::ByRef(a), Variant::ByRef(b)});
    EXPECT_EQ(a.ToInt(), 6);
    EXPECT_EQ(Text(b), "x!");

    // Typed references: the callee writes straight into the caller's storage.
    int32_t typedWhole = 0;
    BSTR typedText = BstrFromUtf8("y");
    VARIANT wholeRef, textRef;
    VariantInit(&wholeRef);
    VariantInit(&textRef);
    wholeRef.vt = VT_BYREF | VT_I4;
    wholeRef.plVal = &typedWhole;
    textRef.vt = VT_BYREF | VT_BSTR;
    textRef.pbstrVal = &typedText;
    // wholeRef is a typed VT_BYREF | VT_I4, so Split writes 7 straight into typedWhole.
    host.Call("Split", {Variant(7.5), Variant(wholeRef), Variant::ByRef(fraction)});
    EXPECT_EQ(typedWhole, 7);
    int32_t counter = 1;
    VARIANT counterRef;
    VariantInit(&counterRef);
    counterRef.vt = VT_BYREF | VT_I4;
    counterRef.plVal = &counter;
    host.Call("Swap", {Variant(counterRef), Variant(textRef)});
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(Utf8FromBstr(typedText), "y!");
    SysFreeString(typedText);

    Variant echoed(41);
    // Echo replaces the referenced value with text, so 41 comes back as the string "echo:41".
    host.Call("Echo", {Variant::ByRef(echoed)});
    EXPECT_EQ(Text(echoed), "echo:41");
    EXPECT_NO_THROW(host.Call("Swap", {Variant(1), Variant("by value")}))
        << "a value for [in,out] is accepted";
}

TEST_F(DispatcherTest, GetsAndPutsProperties) {
    host.Put("Count", Variant(9));
    EXPECT_EQ(host.Get("count").ToInt(), 9);
    EXPECT_EQ(Variant(object.Get()).ToInt(), 9) << "Value is the default member";

    // Item is indexed: the index goes with the put, and an index never written reads back as an
    // empty string.
    host.Put("Item", Variant("two"), {Variant(2)});
    EXPECT_EQ(Text(host.Get("Item", {Variant(2)})), "two");
    EXPECT_EQ(Text(host.Get("Item", {Variant(1)})), "");

    Dispatch peer(ComPtr<IDispatch>::Attach(kvTestCreateObject()));
    peer.Put("Count", Variant(3));
    host.Put("Peer", Variant(peer.Object()));
    Variant got = host.Get("Peer");
    EXPECT_TRUE(got.Equals(Variant(peer.Object()))) << "the same object comes back";
    // PeerCount reads Count from the object passed, here the peer's 3.
    EXPECT_EQ(host.Call("PeerCount", {Variant(peer.Object())}).ToInt(), 3);
    // Putting Empty drops the reference, which then reads back as a null dispatch pointer.
    host.Put("Peer", Variant());
    EXPECT_EQ(host.Get("Peer").Raw().pdispVal, nullptr);

    host.Put("Shade", Variant(7));
    EXPECT_EQ(host.Get("Shade").ToInt(), 7);

    host.PutRef("Link", Variant(peer.Object()));
    EXPECT_TRUE(host.Get("Link").Equals(Variant(peer.Object())));
    // Link now holds the object itself; the PutRef with Empty below drops that self-reference
    // before the fixture releases the object.
    host.Put("Link", Variant(object.Get()));
    EXPECT_TRUE(host.Get("Link").Equals(Variant(object.Get())))
        << "a plain put reaches a by-reference property";
    host.PutRef("Link", Variant());
}

TEST_F(DispatcherTest, AFailingMemberGivesDispExceptionWithTheThrownMessage) {
    Variant result;
    // Id 13 throws its argument as the message; through Invoke this surfaces as DISP_E_EXCEPTION,
    // with message, source and scode E_FAIL in EXCEPINFO.
    EXPECT_EQ(RawInvoke(13, DISPATCH_METHOD, {Variant("Incorrect intervall")}, &result), DISP_E_EXCEPTION);
    EXPECT_EQ(lastMessage, "Incorrect intervall");
    EXPECT_EQ(lastSource, "TestLib.TestObject");
    EXPECT_EQ(lastScode, E_FAIL);

    // Dispatch turns the same kind of failure into a thrown EOleException whose what() is the
    // member's message.
    try {
        host.Get("Item", {Variant(7)});
        FAIL() << "no exception";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (7)");
    }
    try {
        // 5 is refused while 7 was accepted earlier, and the test expects nothing stored, so Shade
        // keeps its initial 0.
        host.Put("Shade", Variant(5));
        FAIL() << "no exception";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(), "Invalid shade 5");
    }
    EXPECT_EQ(host.Get("Shade").ToInt(), 0) << "nothing was applied";
    EXPECT_EQ(host.Call("Add", {Variant(1), Variant(2)}).ToInt(), 3) << "an old error is not reported again";
}

TEST_F(DispatcherTest, FindsNamesWithoutRegardToCase) {
    for (const char* name : {"Sum", "SUM", "sum", "sUm"})
        EXPECT_EQ(host.IdOf(name), 9) << name;
    std::u16string sum = u"Sum", c = u"C", a = u"a";
    LPOLESTR names[] = {sum.data(), c.data(), a.data()};
    DISPID ids[3];
    // Names after the first are parameters of that member, and each gets its position, so c is 2
    // and a is 0.
    ASSERT_EQ(object->GetIDsOfNames(GUID_NULL, names, 3, 0, ids), S_OK);
    EXPECT_EQ(ids[1], 2) << "a parameter's id is its position";
    EXPECT_EQ(ids[2], 0);

    // Named arguments: c by name, a by position.
    Variant result;
    // After reversal rgvarg is [5, 1], and named id 2 labels rgvarg[0], so c is 5 and the leftover
    // 1 is a; b defaults to 10, giving 1 + 10 + 5 = 16.
    EXPECT_EQ(RawInvoke(9, DISPATCH_METHOD, {Variant(1), Variant(5)}, &result, nullptr, {2}), S_OK);
    EXPECT_EQ(result.ToInt(), 16);
}

TEST_F(DispatcherTest, EachInterfaceDispatchesWithItsOwnIds) {
    Dispatch alt(object.As<ITestAlt>().As<IDispatch>());
    auto altDispatch = object.As<ITestAlt>();
    Variant result;
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = args[1].vt = VT_I4;
    // Reversed again, so a is 3 and b is 4; ITestAlt's Add on this object gives 7.
    args[0].lVal = 4;
    args[1].lVal = 3;
    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(altDispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, result.Out(), nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.ToInt(), 7) << "id 1 of ITestAlt is Add";
    host.Put("Count", Variant(12));
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The same id 1 through the object's own dispatch reaches a different member, the Count set to
    // 12 just before.
    EXPECT_EQ(object->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.Out(), nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.ToInt(), 12) << "id 1 of ITestObject is Count";
    EXPECT_EQ(host.Call("Twice", {Variant(21)}).ToInt(), 42) << "the second version adds its own members";
}

TEST_F(DispatcherTest, RefusesBadCallsWithTheRightCode) {
    ComPtr<IDispatch> other = ComPtr<IDispatch>::Attach(kvTestCreateOther());
    BSTR unused = nullptr;
    VARIANT wrongRef;
    VariantInit(&wrongRef);
    wrongRef.vt = VT_BYREF | VT_BSTR;
    wrongRef.pbstrVal = &unused;
    Variant result;
    // 99 means untouched; cases listing 99 leave argError unchecked, and the others expect the
    // reversed position of the bad argument, e.g. "abc" first of two is index 1.
    UINT argError = 99;
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<Variant> args;
        std::vector<DISPID> named;
        HRESULT expected;
        UINT argError;
    } cases[] = {
        {"unknown id", 999, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, 99},
        {"too few", 2, DISPATCH_METHOD, {Variant(1)}, {}, DISP_E_BADPARAMCOUNT, 99},
        {"too many", 2, DISPATCH_METHOD, {Variant(1), Variant(2), Variant(3)}, {}, DISP_E_BADPARAMCOUNT, 99},
        {"not a number", 2, DISPATCH_METHOD, {Variant("abc"), Variant(1)}, {}, DISP_E_TYPEMISMATCH, 1},
        {"second not a number", 2, DISPATCH_METHOD, {Variant(1), Variant("abc")}, {}, DISP_E_TYPEMISMATCH, 0},
        {"too big", 2, DISPATCH_METHOD, {Variant(1e10), Variant(1)}, {}, DISP_E_OVERFLOW, 1},
        {"required but missing",
         2,
         DISPATCH_METHOD,
         {Variant::Missing(), Variant(1)},
         {},
         DISP_E_PARAMNOTOPTIONAL,
         1},
        {"object expected", 7, DISPATCH_METHOD, {Variant(5)}, {}, DISP_E_TYPEMISMATCH, 0},
        {"wrong kind of object", 16, DISPATCH_METHOD, {Variant(other.Get())}, {}, DISP_E_TYPEMISMATCH, 0},
        {"null for a date", 4, DISPATCH_METHOD, {Variant::Null()}, {}, DISP_E_TYPEMISMATCH, 0},
        {"put without its named value", 1, DISPATCH_PROPERTYPUT, {Variant(1)}, {}, DISP_E_PARAMNOTFOUND, 99},
        {"put of a read-only property",
         0,
         DISPATCH_PROPERTYPUT,
         {Variant(1)},
         {DISPID_PROPERTYPUT},
         DISP_E_MEMBERNOTFOUND,
         99},
        {"unknown named argument",
         9,
         DISPATCH_METHOD,
         {Variant(1), Variant(2)},
         {7},
         DISP_E_PARAMNOTFOUND,
         0},
        {"index missing", 12, DISPATCH_PROPERTYGET, {}, {}, DISP_E_BADPARAMCOUNT, 99},
        {"by-reference of the wrong type",
         10,
         DISPATCH_METHOD,
         {Variant(1.5), Variant(wrongRef), Variant(1.0)},
         {},
         DISP_E_TYPEMISMATCH,
         1},
        {"no flags", 2, 0, {Variant(1), Variant(2)}, {}, DISP_E_MEMBERNOTFOUND, 99},
    };
    for (Case& c : cases) {
        // Reset each round so one case's index cannot satisfy the next.
        argError = 99;
        EXPECT_EQ(RawInvoke(c.id, c.flags, c.args, &result, &argError, c.named), c.expected) << c.what;
        if (c.argError != 99) {
            EXPECT_EQ(argError, c.argError) << c.what;
        }
        // No refused call may leave anything in the result.
        EXPECT_EQ(result.Type(), VT_EMPTY) << c.what;
    }

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // dangling declares two arguments with no array, and tooManyNamed declares more names than
    // arguments; both, like a null params, must give E_INVALIDARG.
    DISPPARAMS dangling{nullptr, nullptr, 2, 0};
    VARIANT one;
    VariantInit(&one);
    DISPPARAMS tooManyNamed{&one, nullptr, 1, 2};
    EXPECT_EQ(object->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(object->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &dangling, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(object->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &tooManyNamed, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    // Any riid other than GUID_NULL is refused with DISP_E_UNKNOWNINTERFACE.
    EXPECT_EQ(object->Invoke(1, IDispatch::Iid, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(object->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr), S_OK)
        << "a caller may ignore the result";

    std::u16string bogus = u"NoSuchMember";
    LPOLESTR names[] = {bogus.data(), nullptr};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
    // An unknown name still gets DISPID_UNKNOWN written into its slot.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    // A null name is reported as unknown, like a name no member has.
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names + 1, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, nullptr, 1, 0, ids), E_INVALIDARG);
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, 1, 0, nullptr), E_INVALIDARG);
    ITypeInfo* info = nullptr;
    // Only type info index 0 exists, so index 1 gives DISP_E_BADINDEX.
    EXPECT_EQ(object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(object->GetTypeInfo(0, 0, nullptr), E_POINTER);
    EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_INVALIDARG);

    // The by-name helper reports a failed lookup by throwing EOleException instead of returning a
    // code.
    EXPECT_THROW(host.Call("NoSuchMember"), EOleException);
}
