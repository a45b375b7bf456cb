/*
 * Checks the FireITestEvents helpers against a hand-written sink that any host could supply. A
 * helper packs its arguments into DISPPARAMS last to first and calls Invoke with the event's
 * dispatch id. By-reference arguments let the sink's writes reach the caller. A sink that answers
 * DISP_E_EXCEPTION has the EXCEPINFO scode returned instead, and a null sink gives E_POINTER.
 */
#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "typelib/TestLib.h"

using namespace kv;

namespace {
// A host's event sink: any IDispatch. It records what arrives and answers
// the by-reference arguments.
class RecordingSink final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = (iid == IUnknown::Iid || iid == IDispatch::Iid) ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // The sink lives on the test's stack, so counting is inert and both calls report one.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO* exception,
                   UINT*) override {
        // Each call appends "id:argument count " so the test can check order and arity, e.g. "1:1
        // 2:4 ".
        calls += std::to_string(id) + ":" + std::to_string(params->cArgs) + " ";
        if (failing) {
            exception->scode = E_ABORT;
            return DISP_E_EXCEPTION;
        }
        if (id == 2) {
            // Arguments arrive last to first.
            name = Utf8FromBstr(params->rgvarg[3].bstrVal);
            shade = params->rgvarg[2].lVal;
            *params->rgvarg[1].pboolVal = VARIANT_FALSE;
            VARIANT* note = params->rgvarg[0].pvarVal;
            // Clearing first releases the caller's incoming value, the integer 1 here, before the
            // VARIANT becomes a string.
            VariantClear(note);
            note->vt = VT_BSTR;
            note->bstrVal = BstrFromUtf8("noted");
        }
        return S_OK;
    }

    std::string calls, name;
    int32_t shade{-1};
    bool failing{false};
};
} // namespace

TEST(EventFire, PassesArgumentsInReverseAndReadsBackReferences) {
    RecordingSink sink;
    EXPECT_EQ(FireITestEvents::OnChanged(&sink, 5), S_OK);
    Bstr name("Task");
    VARIANT_BOOL accept = VARIANT_TRUE;
    Variant note(1);
    EXPECT_EQ(FireITestEvents::OnQuery(&sink, name.Get(), TestShade::tsDark, &accept, &note.Raw()), S_OK);
    EXPECT_EQ(sink.calls, "1:1 2:4 ");
    EXPECT_EQ(sink.name, "Task");
    EXPECT_EQ(sink.shade, 1);
    EXPECT_EQ(accept, VARIANT_FALSE);
    EXPECT_EQ(note.ToString(), "noted");

    sink.failing = true;
    EXPECT_EQ(FireITestEvents::OnChanged(&sink, 1), E_ABORT) << "the sink's failure comes back";
    EXPECT_EQ(FireITestEvents::OnChanged(nullptr, 1), E_POINTER);
}
