/*
 * Gives every dual interface its IDispatch behaviour from the generated tables. GetIDsOfNames
 * searches a sorted upper-case name index, and FindMember picks a member by dispatch id and call
 * kind. InvokeMember binds and coerces arguments into a TInvokeFrame, calls the member's stub,
 * writes by-reference results back and turns failures into EXCEPINFO. Invoke wraps InvokeMember so
 * that no C++ exception crosses the interface. Fire is the outgoing direction and calls a sink's
 * method.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatcher.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TypeInfo.h"

namespace kv {

namespace {

constexpr size_t kMaxNameLength = 255;

// ASCII upper case of an identifier; false for anything that cannot be one.
bool UpperName(LPOLESTR name, char* out) {
    if (!name) return false;
    size_t i = 0;
    for (; name[i]; ++i) {
        // Names longer than 255 characters are refused; a 255-character name fills the caller's
        // 256-byte buffer, terminator included.
        if (i >= kMaxNameLength) return false;
        char16_t c = name[i];
        // A non-ASCII character makes the whole name invalid instead of being folded, so such a
        // name never matches.
        if (c >= 0x80) return false;
        if (c >= u'a' && c <= u'z') c -= 32;
        out[i] = static_cast<char>(c);
    }
    out[i] = 0;
    // An empty name is also refused.
    return i > 0;
}

bool IsMissing(const VARIANT& v) {
    const VARIANT* p = &v;
    // A missing marker may arrive wrapped in a by-reference VARIANT; one level of wrapping is
    // followed.
    if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
    // Automation marks an omitted optional argument as VT_ERROR carrying DISP_E_PARAMNOTFOUND.
    return p->vt == VT_ERROR && p->scode == DISP_E_PARAMNOTFOUND;
}

// Where the value of a parameter of type vt lives inside a VARIANT.
void* ValueField(VARIANT& v, VARTYPE vt) {
    if (vt == VT_VARIANT) return &v;
    // Every scalar, BSTR or interface pointer is stored at the start of the VARIANT's value union,
    // and llVal's address points there.
    return &v.llVal;
}

std::string FailureText(HRESULT hr) {
    switch (hr) {
    case E_FAIL:
        return "Unspecified error";
    case E_INVALIDARG:
        return "The parameter is incorrect";
    case E_OUTOFMEMORY:
        return "Out of memory";
    case E_NOTIMPL:
        return "Not implemented";
    case E_POINTER:
        return "Invalid pointer";
    default: {
        char buffer[40];
        // Codes with no fixed text print their bits in hex, for example "Automation error
        // 0x8002000B".
        std::snprintf(buffer, sizeof buffer, "Automation error 0x%08X", static_cast<unsigned>(hr));
        return buffer;
    }
    }
}

// Coerces one [in] argument into slot. Interface parameters are asked for
// their declared interface and held as VT_UNKNOWN, so clearing releases them.
HRESULT CoerceIn(const TParamInfo& p, const VARIANT& given, VARIANT& slot) {
    // A VARIANT parameter takes the argument as given, and a by-reference argument is copied
    // through to the value it points at.
    if (p.vt == VT_VARIANT) return VariantCopyInd(&slot, &given);
    HRESULT hr = VariantChangeType(&slot, &given, 0, p.vt);
    if (FAILED(hr)) return hr;
    // A null interface stays as it is; only a real object is asked for the declared interface.
    if ((p.vt == VT_DISPATCH || p.vt == VT_UNKNOWN) && p.iid && slot.punkVal) {
        void* asked = nullptr;
        HRESULT q = slot.punkVal->QueryInterface(*p.iid, &asked);
        // Clearing drops the reference that came from conversion, so the slot ends up with just
        // the one reference from QueryInterface.
        VariantClear(&slot);
        if (FAILED(q) || !asked) return DISP_E_TYPEMISMATCH;
        // The slot is tagged VT_UNKNOWN even for a dispatch parameter; StoreBack puts the declared
        // tag back when the value goes to a caller.
        slot.vt = VT_UNKNOWN;
        slot.punkVal = static_cast<IUnknown*>(asked);
    }
    return S_OK;
}

// The value a missing optional parameter takes: its declared default, the
// "missing" marker for a VARIANT, else the type's zero (0, "", false, nil).
HRESULT DefaultArg(const TParamInfo& p, VARIANT& slot) {
    VariantInit(&slot);
    if (!(p.flags & PARAMFLAG_FHASDEFAULT)) {
        if (p.vt == VT_VARIANT) {
            slot.vt = VT_ERROR;
            slot.scode = DISP_E_PARAMNOTFOUND;
            return S_OK;
        }
        slot.vt = p.vt;
        if (p.vt == VT_BSTR) {
            // A string parameter gets an empty BSTR rather than null.
            slot.bstrVal = SysAllocStringLen(nullptr, 0);
            if (!slot.bstrVal) return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    VARIANT given;
    VariantInit(&given);
    Bstr text;
    // A default is stored as text or as a double and converted like a caller's value: a default of
    // 5 for a VT_I2 parameter becomes VT_R8 5.0, then the short 5.
    if (p.defaultText) {
        // text owns the BSTR and frees it on return, after the slot has been filled from it.
        text = Bstr(std::string_view(p.defaultText));
        given.vt = VT_BSTR;
        given.bstrVal = text.Get();
    } else {
        given.vt = VT_R8;
        given.dblVal = p.defaultNumber;
    }
    if (p.vt == VT_VARIANT) return VariantCopy(&slot, &given);
    return VariantChangeType(&slot, &given, 0, p.vt);
}

// Storage for an [out] parameter: empty, with nothing to free.
void EmptyOut(const TParamInfo& p, VARIANT& slot) {
    VariantInit(&slot);
    if (p.vt != VT_VARIANT) slot.vt = p.vt;
}

// An [out]-only parameter's storage holds nothing the caller gave: it may
// be uninitialised memory, so it is emptied without being freed, and the
// callee finds a clean slot.
void InitOut(void* storage, VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        *static_cast<BSTR*>(storage) = nullptr;
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        *static_cast<IUnknown**>(storage) = nullptr;
        break;
    case VT_VARIANT:
        VariantInit(static_cast<VARIANT*>(storage));
        break;
    // Plain numbers need no clearing because the callee overwrites them.
    default:
        break;
    }
}

// Moves a by-reference result into the caller's VARIANT; the old value of
// an [out]-only one is not the caller's to give up.
void StoreBack(VARIANT& target, VARIANT& slot, VARTYPE vt, bool pureOut) {
    if (pureOut)
        VariantInit(&target);
    else
        VariantClear(&target);
    // Ownership moves with this bitwise copy, and resetting slot afterwards keeps the frame's
    // cleanup from freeing what the caller now owns.
    target = slot;
    // Interface results were held as VT_UNKNOWN; a dispatch interface is an IDispatch.
    target.vt = vt;
    VariantInit(&slot);
}

} // namespace

const TMemberInfo* TDispatcher::FindMember(const TInterfaceInfo& info, DISPID id, WORD flags,
                                           bool objectValue) {
    const SHORT* begin = info.byDispid;
    const SHORT* end = begin + info.memberCount;
    // Several members can share one dispid (a property's get, put and putref); lower_bound finds
    // the first of them in byDispid, and the loop keeps the last of each kind.
    const SHORT* at =
        std::lower_bound(begin, end, id, [&](SHORT m, DISPID d) { return info.members[m].dispid < d; });
    const TMemberInfo *func = nullptr, *get = nullptr, *put = nullptr, *putref = nullptr;
    for (; at != end && info.members[*at].dispid == id; ++at) {
        const TMemberInfo& m = info.members[*at];
        switch (m.kind) {
        case INVOKE_FUNC:
            func = &m;
            break;
        case INVOKE_PROPERTYGET:
            get = &m;
            break;
        case INVOKE_PROPERTYPUT:
            put = &m;
            break;
        case INVOKE_PROPERTYPUTREF:
            putref = &m;
            break;
        }
    }
    if (flags & DISPATCH_PROPERTYPUTREF) return putref ? putref : put;
    if (flags & DISPATCH_PROPERTYPUT)
        return (put && !(objectValue && putref)) ? put : (putref ? putref : put);
    // A method call prefers a function; otherwise either flag reaches the property get, so a get
    // with parameters can also be called like a method.
    if ((flags & DISPATCH_METHOD) && func) return func;
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) return get;
    return nullptr;
}

HRESULT TDispatcher::GetIDsOfNames(const TInterfaceInfo& info, REFIID iid, LPOLESTR* names, UINT count,
                                   DISPID* ids) {
    if (!(iid == GUID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    // Asking for zero names succeeds without touching either array.
    if (count == 0) return S_OK;
    if (!names || !ids) return E_INVALIDARG;
    char upper[kMaxNameLength + 1];
    HRESULT hr = S_OK;
    const TNameIndexEntry* end = info.names + info.nameCount;
    const TNameIndexEntry* found = end;
    if (UpperName(names[0], upper)) {
        // A binary search over the upper-case sorted index, so names match without regard to case.
        found = std::lower_bound(info.names, end, upper, [](const TNameIndexEntry& e, const char* n) {
            return std::strcmp(e.upperName, n) < 0;
        });
        // lower_bound only gives the position where the name would go, so a near hit counts as a
        // miss.
        if (found != end && std::strcmp(found->upperName, upper) != 0) found = end;
    }
    if (found == end) {
        // When the member's name is unknown, every requested id is set to DISPID_UNKNOWN.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    ids[0] = found->dispid;
    // Further names are parameters: their ids are their positions.
    if (count > 1) {
        const TMemberInfo* member = nullptr;
        // When a get and a put share the id, the member with the most parameters supplies the
        // names; a put has the extra value parameter.
        for (int m = 0; m < info.memberCount; ++m)
            if (info.members[m].dispid == found->dispid &&
                (!member || info.members[m].paramCount > member->paramCount))
                member = &info.members[m];
        for (UINT i = 1; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            if (!UpperName(names[i], upper) || !member) {
                hr = DISP_E_UNKNOWNNAME;
                continue;
            }
            for (int p = 0; p < member->paramCount; ++p) {
                const char* pn = member->params[p].name;
                size_t k = 0;
                // Compares without regard to case: the table name is upper-cased one character at
                // a time, and the asked name is upper case already.
                while (pn[k] && upper[k] && (pn[k] >= 'a' && pn[k] <= 'z' ? pn[k] - 32 : pn[k]) == upper[k])
                    ++k;
                if (!pn[k] && !upper[k]) {
                    // A parameter's id is its position: for the parameters (Row, Col), naming Col
                    // gives 1, which InvokeMember then takes as a named-argument target.
                    ids[i] = p;
                    break;
                }
            }
            // One unknown parameter name makes the whole call fail, while the names that were
            // found keep their ids.
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
    }
    return hr;
}

HRESULT TDispatcher::Invoke(const TInterfaceInfo& info, void* self, DISPID id, REFIID iid, WORD flags,
                            DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    // Nothing thrown inside (running out of memory for a default or a message)
    // may cross the interface.
    try {
        return InvokeMember(info, self, id, iid, flags, params, result, exception, argError);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TDispatcher::InvokeMember(const TInterfaceInfo& info, void* self, DISPID id, REFIID iid, WORD flags,
                                  DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError) {
    if (!(iid == GUID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!params) return E_INVALIDARG;
    const UINT cArgs = params->cArgs, cNamed = params->cNamedArgs;
    // The arrays must exist for the counts given, and named arguments may not outnumber all the
    // arguments.
    if ((cArgs > 0 && !params->rgvarg) || cNamed > cArgs || (cNamed > 0 && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    const bool isPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    bool objectValue = false;
    // A put's value is at rgvarg[0], named DISPID_PROPERTYPUT, and its type decides between put
    // and putref.
    if (isPut && cArgs > 0) {
        const VARIANT& value = params->rgvarg[0];
        VARTYPE vt = value.vt & ~VT_BYREF;
        objectValue = vt == VT_DISPATCH || vt == VT_UNKNOWN;
    }
    const TMemberInfo* member = FindMember(info, id, flags, objectValue);
    // Members without a call stub only describe: an event interface's, or a
    // library loaded from a file.
    if (!member || !member->stub) return DISP_E_MEMBERNOTFOUND;
    // From here on, the caller's result is a valid empty VARIANT even if the call fails.
    if (result) VariantInit(result);

    const int n = member->paramCount;
    // Only the member's own parameters are touched: a call stays cheap.
    const VARIANT* given[kMaxDispatchParams];
    UINT givenIndex[kMaxDispatchParams];
    VARIANT* storeBack[kMaxDispatchParams];
    for (int p = 0; p < n; ++p)
        given[p] = nullptr, givenIndex[p] = 0, storeBack[p] = nullptr;
    auto fail = [&](HRESULT hr, UINT index) {
        if (argError) *argError = index;
        return hr;
    };

    // Named arguments first: the value of a put, then parameters by position.
    const int indexParams = isPut ? n - 1 : n;
    bool haveValue = false;
    for (UINT k = 0; k < cNamed; ++k) {
        DISPID named = params->rgdispidNamedArgs[k];
        int target;
        if (named == DISPID_PROPERTYPUT) {
            if (!isPut || haveValue) return fail(DISP_E_PARAMNOTFOUND, k);
            target = n - 1;
            haveValue = true;
        } else if (named >= 0 && named < indexParams) {
            target = named;
        } else {
            return fail(DISP_E_PARAMNOTFOUND, k);
        }
        // Each parameter may be given once; naming it a second time is refused at that argument's
        // index.
        if (given[target]) return fail(DISP_E_PARAMNOTFOUND, k);
        given[target] = &params->rgvarg[k];
        givenIndex[target] = k;
    }
    if (isPut && !haveValue) return DISP_E_PARAMNOTFOUND;
    const UINT positional = cArgs - cNamed;
    // Too many positional arguments is a count error; too few is found later, when a required
    // parameter turns out to be missing.
    if (positional > UINT(indexParams)) return DISP_E_BADPARAMCOUNT;
    for (UINT k = 0; k < positional; ++k) {
        if (given[k]) return fail(DISP_E_PARAMNOTFOUND, cArgs - 1 - k);
        // Positional arguments follow the named ones and run last to first: with cArgs 3 and no
        // names, parameter 0 is rgvarg[2] and parameter 2 is rgvarg[0].
        given[k] = &params->rgvarg[cArgs - 1 - k];
        givenIndex[k] = cArgs - 1 - k;
    }

    TInvokeFrame frame;
    for (int p = 0; p < n; ++p)
        VariantInit(&frame.m_args[p]);
    // Clears every slot on each way out of InvokeMember, which releases coerced strings and
    // interfaces; StoreBack has already moved out anything the caller keeps.
    struct SlotsCleared {
        VARIANT* slots;
        int count;
        ~SlotsCleared() {
            for (int p = 0; p < count; ++p)
                VariantClear(&slots[p]);
        }
    } cleared{frame.m_args, n};
    HRESULT hr = S_OK;
    UINT badArg = 0;
    for (int p = 0; p < n && SUCCEEDED(hr); ++p) {
        const TParamInfo& param = member->params[p];
        VARIANT& slot = frame.m_args[p];
        frame.m_refs[p] = nullptr;
        const VARIANT* arg = given[p];
        // A VARIANT parameter may carry an error value; only an optional one reads it as "missing".
        const bool missing =
            !arg || (IsMissing(*arg) && (param.vt != VT_VARIANT || (param.flags & PARAMFLAG_FOPT)));
        // The rgvarg index of the parameter being bound, which argError reports if binding fails.
        badArg = givenIndex[p];
        if (missing && !(param.flags & PARAMFLAG_FOPT)) {
            if (arg) {
                hr = DISP_E_PARAMNOTOPTIONAL;
            } else {
                // A required parameter is absent. If named arguments other than a put's value were
                // used, it simply was not named; otherwise too few were passed, so two positional
                // arguments for three required parameters gives DISP_E_BADPARAMCOUNT.
                hr = cNamed > (isPut ? 1u : 0u) ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
                badArg = 0;
            }
            break;
        }
        // A parameter with neither flag counts as [in].
        const bool input = (param.flags & PARAMFLAG_FIN) != 0 || !(param.flags & PARAMFLAG_FOUT);
        if (!(param.flags & PARAMFLAG_FOUT)) {
            // A plain [in] parameter is coerced into its slot, or given its default when it is
            // missing.
            hr = missing ? DefaultArg(param, slot) : CoerceIn(param, *arg, slot);
            continue;
        }
        const bool interfaceParam = (param.vt == VT_DISPATCH || param.vt == VT_UNKNOWN) && param.iid;
        VARIANT* target = nullptr;
        // A by-reference VARIANT: the parameter is written through it.
        if (!missing && arg->vt == (VT_BYREF | VT_VARIANT)) {
            target = arg->pvarVal;
            if (!target) {
                hr = E_INVALIDARG;
                break;
            }
        } else if (!missing && (arg->vt & VT_BYREF)) {
            // A typed reference must match the declared type exactly, because by-reference storage
            // is never converted; an interface parameter that asks for a specific IID cannot be
            // passed this way.
            if (arg->vt != (VT_BYREF | param.vt) || interfaceParam || !arg->byref) {
                hr = DISP_E_TYPEMISMATCH;
                break;
            }
            // The callee works straight on the caller's storage.
            if (!input) InitOut(arg->byref, param.vt);
            frame.m_refs[p] = arg->byref;
            continue;
        }
        // A VARIANT parameter works on the caller's VARIANT directly, with no copy.
        if (target && param.vt == VT_VARIANT) {
            if (!input) VariantInit(target);
            frame.m_refs[p] = target;
            continue;
        }
        // A local copy: filled from the caller's value when the parameter is
        // also [in], written back afterwards when the caller gave a reference.
        const VARIANT* source = target ? target : (missing ? nullptr : arg);
        // For an [in,out] parameter, an empty VARIANT behind a reference counts as no value, so
        // the parameter takes its default.
        if (input && source && !(source->vt == VT_EMPTY && target))
            hr = CoerceIn(param, *source, slot);
        else if (input)
            hr = DefaultArg(param, slot);
        else
            EmptyOut(param, slot);
        // The caller's VARIANT receives the by-reference result after the call.
        storeBack[p] = target;
        // The stub writes through m_refs into the slot's value field, or into the whole slot for a
        // VARIANT parameter.
        frame.m_refs[p] = ValueField(slot, param.vt);
    }

    VARIANT ret;
    VariantInit(&ret);
    // The retval uses the frame entry after the last parameter, which is why the frame has one
    // more entry than kMaxDispatchParams.
    if (SUCCEEDED(hr) && member->hasRetval) frame.m_refs[n] = ValueField(ret, member->params[n].vt);

    if (SUCCEEDED(hr)) {
        // Error info left from an earlier call must not be taken for this one's.
        SetErrorInfo(0, nullptr);
        try {
            hr = member->stub(self, frame);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
            SetErrorInfoText("Out of memory");
        } catch (const std::exception& e) {
            hr = E_FAIL;
            SetErrorInfoText(e.what());
        } catch (...) {
            hr = E_FAIL;
            SetErrorInfoText("Unknown exception");
        }
        if (FAILED(hr)) {
            if (exception) {
                // Zeroing the record leaves null every field that is not filled below.
                std::memset(exception, 0, sizeof *exception);
                exception->scode = hr;
                IErrorInfo* error = nullptr;
                // Source, description and help come from the error info the stub set, if it set
                // any; S_FALSE from GetErrorInfo means there is none.
                if (GetErrorInfo(0, &error) == S_OK && error) {
                    error->GetSource(&exception->bstrSource);
                    error->GetDescription(&exception->bstrDescription);
                    error->GetHelpFile(&exception->bstrHelpFile);
                    error->GetHelpContext(&exception->dwHelpContext);
                    error->Release();
                }
                // An absent or empty description is replaced with FailureText: E_INVALIDARG gives
                // "The parameter is incorrect".
                if (!exception->bstrDescription || SysStringLen(exception->bstrDescription) == 0) {
                    SysFreeString(exception->bstrDescription);
                    exception->bstrDescription = BstrFromUtf8(FailureText(hr));
                }
            }
            // Every stub failure is reported as DISP_E_EXCEPTION, whether or not the caller passed
            // an EXCEPINFO to hold the real code.
            hr = DISP_E_EXCEPTION;
        } else {
            // Local copies reach the caller only after a successful call; after a failure the
            // cleanup just discards them.
            for (int p = 0; p < n; ++p)
                if (storeBack[p])
                    StoreBack(*storeBack[p], frame.m_args[p], member->params[p].vt,
                              !(member->params[p].flags & PARAMFLAG_FIN));
            if (member->hasRetval) {
                VARTYPE vt = member->params[n].vt;
                // A typed retval gets its declared tag, while a VARIANT retval was written whole
                // by the stub.
                if (vt != VT_VARIANT) ret.vt = vt;
                // When the caller asked for no result, the value is freed instead.
                if (result)
                    *result = ret;
                else
                    VariantClear(&ret);
            }
        }
    } else if (hr != E_OUTOFMEMORY) {
        // Any binding failure other than these three codes becomes DISP_E_TYPEMISMATCH, and
        // argError points at the argument being bound.
        if (hr != DISP_E_OVERFLOW && hr != DISP_E_BADPARAMCOUNT && hr != DISP_E_PARAMNOTOPTIONAL)
            hr = DISP_E_TYPEMISMATCH;
        if (argError) *argError = badArg;
    }
    return hr;
}

HRESULT TDispatcher::Fire(IDispatch* sink, DISPID id, VARIANT* args, UINT count) {
    if (!sink) return E_POINTER;
    // The args must already be in DISPPARAMS order, last to first; no named arguments are sent and
    // any result is thrown away.
    DISPPARAMS params{count ? args : nullptr, nullptr, count, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argError = 0;
    HRESULT hr = sink->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                              &exception, &argError);
    VariantClear(&result);
    if (hr == DISP_E_EXCEPTION) {
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        // The sink's message becomes the thread's error info, for the code
        // that raised the event to report.
        try {
            SetErrorInfoText(Utf8FromBstr(exception.bstrDescription), Utf8FromBstr(exception.bstrSource));
        } catch (...) {
        }
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        // The sink's own scode replaces DISP_E_EXCEPTION when the sink gave one.
        if (exception.scode) hr = exception.scode;
    }
    return hr;
}

HRESULT TDispatcher::GetTypeInfo(const TTypeLibInfo& lib, const TInterfaceInfo& info, UINT index,
                                 ITypeInfo** typeInfo) {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    // Each interface has exactly one type info, at index 0, which is looked up by the interface's
    // IID in the library built from lib.
    if (index != 0) return DISP_E_BADINDEX;
    ITypeLib* typeLib = nullptr;
    try {
        typeLib = TypeLibFor(lib);
    } catch (...) {
        // Any failure while building the library is reported as out of memory.
        return E_OUTOFMEMORY;
    }
    ITypeInfo* found = nullptr;
    HRESULT hr = typeLib->GetTypeInfoOfGuid(info.iid, &found);
    if (FAILED(hr)) return hr;
    *typeInfo = found;
    return S_OK;
}

} // namespace kv
