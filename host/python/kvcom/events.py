"""Objects from the registry, their events and their settings.

    import kvcom
    kvcom.register_server(path_of_the_server_library)
    gantt = kvcom.Dispatch('kvMorvaxControl.kvMorvax')   # by programmatic id

    class Handler:
        def OnChange(self, value): ...
        def OnAsk(self, question, answer, note):       # by-reference: kvcom.Ref
            answer.value = False

    connection = kvcom.connect(gantt, Handler())     # event names from type information
    ...
    kvcom.pump()                                     # deferred calls, timers, workers

A handler that raises fails the event; its message comes back as the
ComError of the member that fired it. An event the handler has no method
for is ignored.
"""
import ctypes as C
import os

from . import client
from .library import LIBRARY_NAME, find_runtime
from .client import (ComError, Dispatch, Ref, GUID, VARIANT, DISPPARAMS, EXCEPINFO, VT_BYREF, VT_VARIANT,
                     VT_BSTR, VT_BOOL, VT_I2, VT_I4, VT_R4, VT_R8, VT_DATE, VT_CY, VT_DISPATCH, VT_UNKNOWN,
                     _method, _check)

S_OK = 0
E_NOINTERFACE = -2147467262
E_FAIL = -2147467259
DISP_E_EXCEPTION = -2147352567
CLSCTX_INPROC_SERVER = 1

_runtime = None


def guid_from_str(text):
    text = text.strip('{}')
    parts = text.split('-')
    d4 = bytes.fromhex(parts[3] + parts[4])
    return GUID(int(parts[0], 16), int(parts[1], 16), int(parts[2], 16), (C.c_ubyte * 8)(*d4))


IID_IUNKNOWN = guid_from_str('00000000-0000-0000-C000-000000000046')
IID_IDISPATCH = guid_from_str('00020400-0000-0000-C000-000000000046')
IID_ICONNECTIONPOINTCONTAINER = guid_from_str('B196B284-BAB4-101A-B69C-00AA00341D07')
IID_IPROVIDECLASSINFO2 = guid_from_str('A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851')


def runtime():
    """The run-time library (KV_RT_LIB names its path; else it is looked for
    as kvcom.find_runtime does), with COM initialised on the calling thread."""
    global _runtime
    if _runtime is None:
        lib = C.CDLL(os.environ.get('KV_RT_LIB') or find_runtime() or LIBRARY_NAME)
        lib.CoInitialize.restype = C.c_int32
        lib.CoInitialize.argtypes = [C.c_void_p]
        lib.kvCreateObjectUtf8.restype = C.c_int32
        lib.kvCreateObjectUtf8.argtypes = [C.c_char_p, C.POINTER(GUID), C.POINTER(C.c_void_p)]
        lib.kvPumpMessages.restype = C.c_int
        lib.kvSaveToBytes.restype = C.c_int32
        lib.kvSaveToBytes.argtypes = [C.c_void_p, C.POINTER(C.c_void_p), C.POINTER(C.c_uint32)]
        lib.kvLoadFromBytes.restype = C.c_int32
        lib.kvLoadFromBytes.argtypes = [C.c_void_p, C.c_char_p, C.c_uint32]
        lib.kvCreatePropertyBag.restype = C.c_int32
        lib.kvCreatePropertyBag.argtypes = [C.POINTER(C.c_void_p)]
        lib.kvSaveToBag.restype = C.c_int32
        lib.kvSaveToBag.argtypes = [C.c_void_p, C.c_void_p]
        lib.kvLoadFromBag.restype = C.c_int32
        lib.kvLoadFromBag.argtypes = [C.c_void_p, C.c_void_p, C.POINTER(C.c_void_p)]
        lib.CoTaskMemFree.restype = None
        lib.CoTaskMemFree.argtypes = [C.c_void_p]
        lib.CoFreeUnusedLibraries.restype = None
        lib.VariantCopyInd.restype = C.c_int32
        lib.VariantCopyInd.argtypes = [C.POINTER(VARIANT), C.POINTER(VARIANT)]
        lib.VariantChangeType.restype = C.c_int32
        lib.VariantChangeType.argtypes = [C.POINTER(VARIANT), C.POINTER(VARIANT), C.c_uint16, C.c_uint16]
        _runtime = client.Runtime(lib)
    _runtime.lib.CoInitialize(None)
    return _runtime


def create(progid):
    """A new object of a registered class, by programmatic id."""
    rt = runtime()
    out = C.c_void_p()
    hr = rt.lib.kvCreateObjectUtf8(progid.encode('utf-8'), C.byref(IID_IDISPATCH), C.byref(out))
    if hr < 0:
        raise ComError("Cannot create '%s' (0x%08X)" % (progid, hr & 0xFFFFFFFF), hr)
    return Dispatch(rt, out.value)


def pump():
    """Runs the thread's waiting messages until none is left."""
    return runtime().lib.kvPumpMessages()


def free_unused_libraries():
    runtime().lib.CoFreeUnusedLibraries()


def _server_call(path, name):
    lib = C.CDLL(path)
    proc = getattr(lib, name)
    proc.restype = C.c_int32
    hr = proc()
    if hr < 0:
        raise ComError('%s failed (0x%08X)' % (name, hr & 0xFFFFFFFF), hr)


def register_server(path):
    _server_call(path, 'DllRegisterServer')


def unregister_server(path):
    _server_call(path, 'DllUnregisterServer')


# -- persistence ------------------------------------------------------------

def save(obj):
    """The object's settings as bytes (IPersistStreamInit)."""
    rt = obj._runtime
    data, size = C.c_void_p(), C.c_uint32()
    hr = runtime().lib.kvSaveToBytes(obj._live(), C.byref(data), C.byref(size))
    if hr < 0:
        raise ComError('Save failed (0x%08X)' % (hr & 0xFFFFFFFF), hr)
    try:
        return C.string_at(data.value, size.value) if size.value else b''
    finally:
        rt.lib.CoTaskMemFree(data)


def load(obj, data):
    hr = runtime().lib.kvLoadFromBytes(obj._live(), data, len(data))
    if hr < 0:
        raise ComError('The stream was refused (0x%08X)' % (hr & 0xFFFFFFFF), hr)


class PropertyBag:
    """A property bag in memory, owned by this object."""

    def __init__(self):
        out = C.c_void_p()
        _check(runtime().lib.kvCreatePropertyBag(C.byref(out)), 'CreatePropertyBag')
        self.pointer = out.value

    def __del__(self):
        if self.pointer:
            _method(self.pointer, 2, 'Release')(self.pointer)
            self.pointer = None


def save_bag(obj):
    bag = PropertyBag()
    _check(runtime().lib.kvSaveToBag(obj._live(), bag.pointer), 'Save')
    return bag


def load_bag(obj, bag):
    """Loads every property the bag holds; a property the object refuses
    raises ComError naming it, after the others have loaded."""
    rt = runtime()
    errors = C.c_void_p()
    hr = rt.lib.kvLoadFromBag(obj._live(), bag.pointer, C.byref(errors))
    text = rt.text(errors.value)
    rt.free(errors.value)
    if hr < 0:
        raise ComError(text.strip() or 'Load failed', hr)


# -- events ---------------------------------------------------------------

_QI = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(GUID), C.POINTER(C.c_void_p))
_REF = C.CFUNCTYPE(C.c_uint32, C.c_void_p)
_COUNT = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(C.c_uint32))
_TYPEINFO = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_uint32, C.c_uint32, C.POINTER(C.c_void_p))
_IDS = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(GUID), C.c_void_p, C.c_uint32, C.c_uint32, C.c_void_p)
_INVOKE = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_int32, C.POINTER(GUID), C.c_uint32, C.c_uint16,
                      C.POINTER(DISPPARAMS), C.POINTER(VARIANT), C.POINTER(EXCEPINFO), C.POINTER(C.c_uint32))


def _same_guid(a, b):
    return bytes(a) == bytes(b)


def _event_names(obj):
    """(event interface id, {dispid: name}) from the object's class information."""
    rt = obj._runtime
    ptr = obj._live()
    pci = C.c_void_p()
    _check(_method(ptr, 0, 'QueryInterface')(ptr, C.byref(IID_IPROVIDECLASSINFO2), C.byref(pci)),
           'QueryInterface(IProvideClassInfo2)')
    try:
        get_class_info = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(C.c_void_p))
        get_guid = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_uint32, C.POINTER(GUID))
        table = C.cast(pci.value, C.POINTER(C.POINTER(C.c_void_p)))[0]
        iid = GUID()
        _check(get_guid(table[4])(pci.value, 1, C.byref(iid)), 'GetGUID')
        coclass = C.c_void_p()
        _check(get_class_info(table[3])(pci.value, C.byref(coclass)), 'GetClassInfo')
    finally:
        _method(pci.value, 2, 'Release')(pci.value)
    names = {}
    try:
        names = _source_names(rt, coclass.value, iid)
    finally:
        _method(coclass.value, 2, 'Release')(coclass.value)
    return iid, names


def _source_names(rt, coclass, iid):
    table = C.cast(coclass, C.POINTER(C.POINTER(C.c_void_p)))[0]
    get_attr = client._PROTOTYPES['GetTypeAttr'](table[3])
    release_attr = client._PROTOTYPES['ReleaseTypeAttr'](table[19])
    get_ref_of_impl = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_uint32, C.POINTER(C.c_uint32))(table[8])
    get_ref_info = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_uint32, C.POINTER(C.c_void_p))(table[14])
    attr = C.POINTER(client.TYPEATTR)()
    _check(get_attr(coclass, C.byref(attr)), 'GetTypeAttr')
    count = attr.contents.cImplTypes
    release_attr(coclass, attr)
    for i in range(count):
        ref = C.c_uint32()
        info = C.c_void_p()
        if get_ref_of_impl(coclass, i, C.byref(ref)) < 0 or get_ref_info(coclass, ref.value, C.byref(info)) < 0:
            continue
        try:
            t = C.cast(info.value, C.POINTER(C.POINTER(C.c_void_p)))[0]
            a = C.POINTER(client.TYPEATTR)()
            _check(client._PROTOTYPES['GetTypeAttr'](t[3])(info.value, C.byref(a)), 'GetTypeAttr')
            same = _same_guid(a.contents.guid, iid)
            funcs = a.contents.cFuncs
            client._PROTOTYPES['ReleaseTypeAttr'](t[19])(info.value, a)
            if not same:
                continue
            names = {}
            for k in range(funcs):
                desc = C.POINTER(client.FUNCDESC)()
                _check(client._PROTOTYPES['GetFuncDesc'](t[5])(info.value, k, C.byref(desc)), 'GetFuncDesc')
                memid = desc.contents.memid
                client._PROTOTYPES['ReleaseFuncDesc'](t[20])(info.value, desc)
                out = (C.c_void_p * 1)()
                got = C.c_uint32()
                _check(client._PROTOTYPES['GetNames'](t[7])(info.value, memid, out, 1, C.byref(got)), 'GetNames')
                names[memid] = rt.text(out[0])
                rt.free(out[0])
            return names
        finally:
            _method(info.value, 2, 'Release')(info.value)
    return {}


class _Sink:
    """An IDispatch made in Python whose Invoke calls handler methods by event name."""

    def __init__(self, rt, handler, names):
        self.runtime = rt
        self.handler = handler
        self.names = names
        self.refs = 0
        self.functions = [_QI(self._query), _REF(self._add_ref), _REF(self._release), _COUNT(self._count),
                          _TYPEINFO(self._type_info), _IDS(self._ids), _INVOKE(self._invoke)]
        self.table = (C.c_void_p * 7)(*[C.cast(f, C.c_void_p) for f in self.functions])
        self.object = (C.c_void_p * 1)(C.cast(self.table, C.c_void_p))
        self.pointer = C.cast(self.object, C.c_void_p).value

    def _query(self, this, iid, out):
        if _same_guid(iid.contents, IID_IUNKNOWN) or _same_guid(iid.contents, IID_IDISPATCH):
            out[0] = this
            self.refs += 1
            _live_sinks[self.pointer] = self
            return S_OK
        out[0] = None
        return E_NOINTERFACE

    def _add_ref(self, this):
        self.refs += 1
        _live_sinks[self.pointer] = self
        return self.refs

    def _release(self, this):
        self.refs -= 1
        if self.refs <= 0:
            _live_sinks.pop(self.pointer, None)
        return max(self.refs, 0)

    def _count(self, this, count):
        count[0] = 0
        return S_OK

    def _type_info(self, this, index, lcid, out):
        out[0] = None
        return -2147467263  # E_NOTIMPL

    def _ids(self, this, iid, names, count, lcid, ids):
        return -2147467263

    def _invoke(self, this, dispid, iid, lcid, flags, params, result, exception, arg_error):
        name = self.names.get(dispid)
        method = getattr(self.handler, name, None) if name else None
        if method is None:
            return S_OK
        p = params.contents if params else None
        count = p.cArgs if p else 0
        unpacker = Dispatch.__new__(Dispatch)
        object.__setattr__(unpacker, '_runtime', self.runtime)
        args, refs = [], []
        try:
            for i in range(count):
                v = p.rgvarg[count - 1 - i]
                if v.vt & VT_BYREF:
                    ref = Ref(self._read_ref(unpacker, v))
                    refs.append((ref, v))
                    args.append(ref)
                else:
                    args.append(unpacker._unpack(v))
            method(*args)
            for ref, v in refs:
                self._write_ref(v, ref.value)
            return S_OK
        except Exception as failure:  # the event fails with the handler's message
            if exception:
                e = exception.contents
                C.memset(exception, 0, C.sizeof(EXCEPINFO))
                e.scode = E_FAIL
                e.bstrDescription = self.runtime.bstr(str(failure) or type(failure).__name__)
            return DISP_E_EXCEPTION

    def _read_ref(self, unpacker, v):
        target = VARIANT()
        hr = self.runtime.lib.VariantCopyInd(C.byref(target), C.byref(v))
        if hr < 0:
            raise ComError('cannot read a by-reference argument', hr)
        try:
            return unpacker._unpack(target)
        finally:
            self.runtime.clear(target)

    def _write_ref(self, v, value):
        rt = self.runtime
        packer = Dispatch.__new__(Dispatch)
        object.__setattr__(packer, '_runtime', rt)
        given = VARIANT()
        packer._pack(value, given, [])
        try:
            base = v.vt & ~VT_BYREF
            if base == VT_VARIANT:
                target = C.cast(v.v.ptr, C.POINTER(VARIANT))
                rt.clear(target.contents)
                C.memmove(target, C.byref(given), C.sizeof(VARIANT))
                given.vt = 0
                return
            converted = VARIANT()
            hr = rt.lib.VariantChangeType(C.byref(converted), C.byref(given), 0, base)
            if hr < 0:
                raise ComError('cannot convert a by-reference argument', hr)
            if base == VT_BSTR:
                slot = C.cast(v.v.ptr, C.POINTER(C.c_void_p))
                rt.free(slot[0])
                slot[0] = converted.v.ptr
            elif base in (VT_BOOL, VT_I2):
                C.cast(v.v.ptr, C.POINTER(C.c_int16))[0] = converted.v.iVal
            elif base in (VT_I4, VT_R4):
                C.memmove(v.v.ptr, C.addressof(converted) + 8, 4)
            elif base in (VT_R8, VT_DATE, VT_CY):
                C.memmove(v.v.ptr, C.addressof(converted) + 8, 8)
            else:
                rt.clear(converted)
                raise ComError('cannot set a by-reference argument of type %d' % base, -2147352571)
        finally:
            rt.clear(given)


_live_sinks = {}


class Connection:
    """An advised handler; disconnect() (or the end of a with block) unadvises it."""

    def __init__(self, obj, handler):
        rt = runtime()
        iid, names = _event_names(obj)
        self._sink = _Sink(rt, handler, names)
        ptr = obj._live()
        container = C.c_void_p()
        _check(_method(ptr, 0, 'QueryInterface')(ptr, C.byref(IID_ICONNECTIONPOINTCONTAINER), C.byref(container)),
               'QueryInterface(IConnectionPointContainer)')
        try:
            find = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(GUID), C.POINTER(C.c_void_p))
            table = C.cast(container.value, C.POINTER(C.POINTER(C.c_void_p)))[0]
            point = C.c_void_p()
            _check(find(table[4])(container.value, C.byref(iid), C.byref(point)), 'FindConnectionPoint')
        finally:
            _method(container.value, 2, 'Release')(container.value)
        self._point = point.value
        advise = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_void_p, C.POINTER(C.c_uint32))
        t = C.cast(self._point, C.POINTER(C.POINTER(C.c_void_p)))[0]
        cookie = C.c_uint32()
        hr = advise(t[5])(self._point, self._sink.pointer, C.byref(cookie))
        if hr < 0:
            _method(self._point, 2, 'Release')(self._point)
            self._point = None
            _check(hr, 'Advise')
        self.cookie = cookie.value

    def disconnect(self):
        if self._point:
            point, self._point = self._point, None
            unadvise = C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_uint32)
            t = C.cast(point, C.POINTER(C.POINTER(C.c_void_p)))[0]
            unadvise(t[6])(point, self.cookie)
            _method(point, 2, 'Release')(point)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.disconnect()

    def __del__(self):
        try:
            self.disconnect()
        except Exception:
            pass


def connect(obj, handler):
    return Connection(obj, handler)
