"""The ctypes side of the automation client: the ABI structures, VARIANT
packing and unpacking, and calls through IDispatch's function table."""
import ctypes as C
import datetime
import decimal
import importlib.util
import os

S_OK = 0
DISP_E_EXCEPTION = -2147352567  # 0x80020009
DISP_E_PARAMNOTFOUND = -2147352572  # 0x80020004
DISPID_PROPERTYPUT = -3
DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF = 1, 2, 4, 8

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_DISPATCH, VT_ERROR, VT_BOOL, \
    VT_VARIANT, VT_UNKNOWN = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13
VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT = 16, 17, 18, 19, 20, 21, 22, 23
VT_BYREF = 0x4000

_CODE_TEXT = {
    -2147352573: 'Member not found',
    -2147352570: 'Unknown name',
    -2147352571: 'Type mismatch',
    -2147352566: 'Overflow',
    -2147352562: 'Invalid number of parameters',
    -2147352561: 'Parameter not optional',
    -2147352572: 'Parameter not found',
    -2147352568: 'Bad variable type',
    -2147024809: 'The parameter is incorrect',
}


class GUID(C.Structure):
    _fields_ = [('Data1', C.c_uint32), ('Data2', C.c_uint16), ('Data3', C.c_uint16), ('Data4', C.c_ubyte * 8)]


IID_NULL = GUID()


class _VariantValue(C.Union):
    _fields_ = [('llVal', C.c_int64), ('ullVal', C.c_uint64), ('lVal', C.c_int32), ('ulVal', C.c_uint32),
                ('iVal', C.c_int16), ('uiVal', C.c_uint16), ('bVal', C.c_uint8), ('cVal', C.c_int8),
                ('fltVal', C.c_float), ('dblVal', C.c_double), ('boolVal', C.c_int16), ('scode', C.c_int32),
                ('ptr', C.c_void_p), ('record', C.c_void_p * 2)]


class VARIANT(C.Structure):
    _fields_ = [('vt', C.c_uint16), ('wReserved1', C.c_uint16), ('wReserved2', C.c_uint16),
                ('wReserved3', C.c_uint16), ('v', _VariantValue)]


assert C.sizeof(VARIANT) == 24


class DISPPARAMS(C.Structure):
    _fields_ = [('rgvarg', C.POINTER(VARIANT)), ('rgdispidNamedArgs', C.POINTER(C.c_int32)),
                ('cArgs', C.c_uint32), ('cNamedArgs', C.c_uint32)]


class EXCEPINFO(C.Structure):
    _fields_ = [('wCode', C.c_uint16), ('wReserved', C.c_uint16), ('bstrSource', C.c_void_p),
                ('bstrDescription', C.c_void_p), ('bstrHelpFile', C.c_void_p), ('dwHelpContext', C.c_uint32),
                ('pvReserved', C.c_void_p), ('pfnDeferredFillIn', C.c_void_p), ('scode', C.c_int32)]


assert C.sizeof(EXCEPINFO) == 64


class TYPEDESC(C.Structure):
    _fields_ = [('ref', C.c_void_p), ('vt', C.c_uint16)]


class ELEMDESC(C.Structure):
    _fields_ = [('tdesc', TYPEDESC), ('reserved', C.c_void_p), ('wParamFlags', C.c_uint16)]


class TYPEATTR(C.Structure):
    _fields_ = [('guid', GUID), ('lcid', C.c_uint32), ('dwReserved', C.c_uint32), ('memidConstructor', C.c_int32),
                ('memidDestructor', C.c_int32), ('lpstrSchema', C.c_void_p), ('cbSizeInstance', C.c_uint32),
                ('typekind', C.c_int32), ('cFuncs', C.c_uint16), ('cVars', C.c_uint16), ('cImplTypes', C.c_uint16),
                ('cbSizeVft', C.c_uint16), ('cbAlignment', C.c_uint16), ('wTypeFlags', C.c_uint16),
                ('wMajorVerNum', C.c_uint16), ('wMinorVerNum', C.c_uint16), ('tdescAlias', TYPEDESC),
                ('idldescType', C.c_void_p * 2)]


class FUNCDESC(C.Structure):
    _fields_ = [('memid', C.c_int32), ('lprgscode', C.c_void_p), ('lprgelemdescParam', C.POINTER(ELEMDESC)),
                ('funckind', C.c_int32), ('invkind', C.c_int32), ('callconv', C.c_int32), ('cParams', C.c_int16),
                ('cParamsOpt', C.c_int16), ('oVft', C.c_int16), ('cScodes', C.c_int16), ('elemdescFunc', ELEMDESC),
                ('wFuncFlags', C.c_uint16)]


def guid_to_str(g):
    d4 = bytes(g.Data4)
    return '{%08X-%04X-%04X-%s-%s}' % (g.Data1, g.Data2, g.Data3, d4[:2].hex().upper(), d4[2:].hex().upper())


class ComError(Exception):
    """An automation error: the callee's message, its HRESULT and source."""

    def __init__(self, message, hresult, source='', arg_error=None):
        super().__init__(message)
        self.message = message
        self.hresult = hresult
        self.source = source
        self.arg_error = arg_error


class _Marker:
    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return 'kvcom.' + self.name


MISSING = _Marker('MISSING')  # an omitted optional argument
NULL = _Marker('NULL')  # VT_NULL


class Ref:
    """A value passed by reference; .value holds what the callee wrote."""

    def __init__(self, value=None):
        self.value = value


_OLE_EPOCH = datetime.datetime(1899, 12, 30)


def date_to_ole(value):
    if isinstance(value, datetime.datetime):
        moment = value.replace(tzinfo=None)
    else:
        moment = datetime.datetime(value.year, value.month, value.day)
    day = datetime.datetime(moment.year, moment.month, moment.day)
    days = (day - _OLE_EPOCH).days
    fraction = (moment - day).total_seconds() / 86400.0
    # Before the epoch the time of day still counts away from zero.
    return days - fraction if days < 0 else days + fraction


def date_from_ole(value):
    days = int(value)  # toward zero
    fraction = abs(value - days)
    seconds = round(fraction * 86400.0 * 1000) / 1000.0
    return _OLE_EPOCH + datetime.timedelta(days=days, seconds=seconds)


class Runtime:
    """The run-time library's exported functions, reached through any loaded
    library that links it (dlsym searches its dependencies)."""

    def __init__(self, library):
        self.lib = library
        lib = library
        lib.SysAllocStringLen.restype = C.c_void_p
        lib.SysAllocStringLen.argtypes = [C.c_void_p, C.c_uint32]
        lib.SysFreeString.restype = None
        lib.SysFreeString.argtypes = [C.c_void_p]
        lib.SysStringLen.restype = C.c_uint32
        lib.SysStringLen.argtypes = [C.c_void_p]
        lib.VariantClear.restype = C.c_int32
        lib.VariantClear.argtypes = [C.POINTER(VARIANT)]
        lib.VariantInit.restype = None
        lib.VariantInit.argtypes = [C.POINTER(VARIANT)]

    def bstr(self, text):
        data = text.encode('utf-16-le', errors='surrogatepass')
        units = len(data) // 2
        buffer = C.create_string_buffer(data, len(data) + 2)
        b = self.lib.SysAllocStringLen(buffer, units)
        if not b and units:
            raise MemoryError('cannot allocate a string of %d characters' % units)
        return b

    def text(self, bstr):
        if not bstr:
            return ''
        units = self.lib.SysStringLen(bstr)
        return C.string_at(bstr, units * 2).decode('utf-16-le', errors='replace')

    def free(self, bstr):
        self.lib.SysFreeString(bstr)

    def clear(self, variant):
        self.lib.VariantClear(C.byref(variant))


_typelibs = {}


def load_typelib(path):
    """Loads a generated data module (NAME_typelib.py) so that attribute
    access knows properties from methods and enumerations by name."""
    name = os.path.splitext(os.path.basename(path))[0]
    found = importlib.util.spec_from_file_location('kvcom_typelib_' + name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    for iid, info in module.INTERFACES.items():
        _typelibs[iid.upper()] = info
    return module


# Function-table slots.
_QUERYINTERFACE, _ADDREF, _RELEASE = 0, 1, 2
_GETTYPEINFOCOUNT, _GETTYPEINFO, _GETIDSOFNAMES, _INVOKE = 3, 4, 5, 6
_TI_GETTYPEATTR, _TI_GETFUNCDESC, _TI_GETNAMES, _TI_RELEASETYPEATTR, _TI_RELEASEFUNCDESC = 3, 5, 7, 19, 20

_PROTOTYPES = {
    'AddRef': C.CFUNCTYPE(C.c_uint32, C.c_void_p),
    'Release': C.CFUNCTYPE(C.c_uint32, C.c_void_p),
    'QueryInterface': C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(GUID), C.POINTER(C.c_void_p)),
    'GetTypeInfo': C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_uint32, C.c_uint32, C.POINTER(C.c_void_p)),
    'GetIDsOfNames': C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(GUID), C.POINTER(C.c_void_p), C.c_uint32,
                                 C.c_uint32, C.POINTER(C.c_int32)),
    'Invoke': C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_int32, C.POINTER(GUID), C.c_uint32, C.c_uint16,
                          C.POINTER(DISPPARAMS), C.POINTER(VARIANT), C.POINTER(EXCEPINFO), C.POINTER(C.c_uint32)),
    'GetTypeAttr': C.CFUNCTYPE(C.c_int32, C.c_void_p, C.POINTER(C.POINTER(TYPEATTR))),
    'GetFuncDesc': C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_uint32, C.POINTER(C.POINTER(FUNCDESC))),
    'GetNames': C.CFUNCTYPE(C.c_int32, C.c_void_p, C.c_int32, C.POINTER(C.c_void_p), C.c_uint32,
                            C.POINTER(C.c_uint32)),
    'ReleaseTypeAttr': C.CFUNCTYPE(None, C.c_void_p, C.POINTER(TYPEATTR)),
    'ReleaseFuncDesc': C.CFUNCTYPE(None, C.c_void_p, C.POINTER(FUNCDESC)),
}


def _method(pointer, slot, prototype):
    table = C.cast(pointer, C.POINTER(C.POINTER(C.c_void_p)))[0]
    return _PROTOTYPES[prototype](table[slot])


def _check(hr, what):
    if hr < 0:
        raise ComError('%s: %s' % (what, _CODE_TEXT.get(hr, 'automation error 0x%08X' % (hr & 0xFFFFFFFF))), hr)


class Dispatch:
    """An IDispatch pointer, called by name. Owns one reference."""

    def __init__(self, runtime, pointer=None, add_ref=False):
        if isinstance(runtime, str):
            # Dispatch('Library.Class'): a new object of a registered class.
            from . import events
            made = events.create(runtime)
            runtime, pointer, add_ref = made._runtime, made._ptr, False
            object.__setattr__(made, '_ptr', None)  # its reference is ours now
        if not pointer:
            raise ValueError('a Dispatch needs an object')
        object.__setattr__(self, '_runtime', runtime)
        object.__setattr__(self, '_ptr', pointer)
        object.__setattr__(self, '_ids', {})
        object.__setattr__(self, '_info', None)
        if add_ref:
            _method(pointer, _ADDREF, 'AddRef')(pointer)

    @property
    def pointer(self):
        return self._ptr

    def release(self):
        if self._ptr:
            pointer = self._ptr
            object.__setattr__(self, '_ptr', None)
            _method(pointer, _RELEASE, 'Release')(pointer)

    def __del__(self):
        try:
            self.release()
        except Exception:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.release()

    def _live(self):
        if not self._ptr:
            raise ComError('the object has been released', -2147467261)
        return self._ptr

    def same_object(self, other):
        """Whether both wrap one object (IUnknown identity)."""
        return self._identity() == other._identity()

    def _identity(self):
        iunknown = GUID(0, 0, 0, (C.c_ubyte * 8)(0xC0, 0, 0, 0, 0, 0, 0, 0x46))
        out = C.c_void_p()
        ptr = self._live()
        _check(_method(ptr, _QUERYINTERFACE, 'QueryInterface')(ptr, C.byref(iunknown), C.byref(out)),
               'QueryInterface')
        _method(out.value, _RELEASE, 'Release')(out.value)
        return out.value

    def dispid(self, name):
        key = name.lower()
        found = self._ids.get(key)
        if found is None:
            ptr = self._live()
            names = (C.c_void_p * 1)()
            text = name.encode('utf-16-le', errors='surrogatepass') + b'\0\0'
            buffer = C.create_string_buffer(text, len(text))
            names[0] = C.cast(buffer, C.c_void_p)
            ids = (C.c_int32 * 1)()
            hr = _method(ptr, _GETIDSOFNAMES, 'GetIDsOfNames')(ptr, C.byref(IID_NULL), names, 1, 0x409, ids)
            if hr < 0:
                raise ComError("Unknown name '%s'" % name, hr)
            found = ids[0]
            self._ids[key] = found
        return found

    # -- values ---------------------------------------------------------
    def _pack(self, value, variant, refs):
        rt = self._runtime
        v = variant.v
        if isinstance(value, Ref):
            inner = VARIANT()
            self._pack(value.value, inner, refs)
            refs.append((value, inner))
            variant.vt = VT_BYREF | VT_VARIANT
            v.ptr = C.addressof(inner)
        elif value is None:
            variant.vt = VT_EMPTY
        elif value is MISSING:
            variant.vt, v.scode = VT_ERROR, DISP_E_PARAMNOTFOUND
        elif value is NULL:
            variant.vt = VT_NULL
        elif isinstance(value, bool):
            variant.vt, v.boolVal = VT_BOOL, -1 if value else 0
        elif isinstance(value, int):
            if -2 ** 31 <= value < 2 ** 31:
                variant.vt, v.lVal = VT_I4, value
            elif -2 ** 63 <= value < 2 ** 63:
                variant.vt, v.llVal = VT_I8, value
            else:
                variant.vt, v.dblVal = VT_R8, float(value)
        elif isinstance(value, float):
            variant.vt, v.dblVal = VT_R8, value
        elif isinstance(value, str):
            variant.vt, v.ptr = VT_BSTR, rt.bstr(value)
        elif isinstance(value, (datetime.datetime, datetime.date)):
            variant.vt, v.dblVal = VT_DATE, date_to_ole(value)
        elif isinstance(value, decimal.Decimal):
            variant.vt, v.llVal = VT_CY, int((value * 10000).to_integral_value(rounding=decimal.ROUND_HALF_EVEN))
        elif isinstance(value, Dispatch):
            ptr = value._live()
            _method(ptr, _ADDREF, 'AddRef')(ptr)
            variant.vt, v.ptr = VT_DISPATCH, ptr
        else:
            raise TypeError('cannot pass a %s to automation' % type(value).__name__)

    def _unpack(self, variant):
        """Reads a VARIANT the caller owns; takes over objects it holds."""
        rt = self._runtime
        vt, v = variant.vt, variant.v
        if vt & VT_BYREF:
            raise ComError('unexpected reference in a result', -2147352571)
        if vt == VT_EMPTY:
            return None
        if vt == VT_NULL:
            return NULL
        if vt in (VT_I4, VT_INT):
            return v.lVal
        if vt in (VT_UI4, VT_UINT):
            return v.ulVal
        if vt == VT_I2:
            return v.iVal
        if vt == VT_UI2:
            return v.uiVal
        if vt == VT_UI1:
            return v.bVal
        if vt == VT_I1:
            return v.cVal
        if vt == VT_I8:
            return v.llVal
        if vt == VT_UI8:
            return v.ullVal
        if vt == VT_R8:
            return v.dblVal
        if vt == VT_R4:
            return v.fltVal
        if vt == VT_BOOL:
            return v.boolVal != 0
        if vt == VT_DATE:
            return date_from_ole(v.dblVal)
        if vt == VT_CY:
            return decimal.Decimal(v.llVal) / 10000
        if vt == VT_BSTR:
            return rt.text(v.ptr)
        if vt == VT_ERROR:
            return ComError('error value', v.scode)
        if vt == VT_DISPATCH:
            if not v.ptr:
                return None
            return Dispatch(rt, v.ptr, add_ref=True)
        if vt == VT_UNKNOWN:
            return v.ptr
        raise ComError('unsupported result type %d' % vt, -2147352568)

    # -- calls ----------------------------------------------------------
    def invoke(self, dispid, flags, args=(), put_value=None, named=None):
        """The raw call: args in declaration order; named: {param index: value}."""
        ptr = self._live()
        rt = self._runtime
        named = named or {}
        order = []  # rgvarg is last to first; named arguments lead it
        names = []
        if flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF):
            order.append(put_value)
            names.append(DISPID_PROPERTYPUT)
        for index, value in named.items():
            order.append(value)
            names.append(index)
        order.extend(reversed(args))
        count = len(order)
        variants = (VARIANT * max(count, 1))()
        name_ids = (C.c_int32 * max(len(names), 1))(*names)
        refs = []
        try:
            for i, value in enumerate(order):
                self._pack(value, variants[i], refs)
            params = DISPPARAMS(variants if count else None, name_ids if names else None, count, len(names))
            result = VARIANT()
            exception = EXCEPINFO()
            arg_error = C.c_uint32(0)
            hr = _method(ptr, _INVOKE, 'Invoke')(ptr, dispid, C.byref(IID_NULL), 0x409, flags, C.byref(params),
                                                 C.byref(result), C.byref(exception), C.byref(arg_error))
            if hr == DISP_E_EXCEPTION:
                message = rt.text(exception.bstrDescription)
                source = rt.text(exception.bstrSource)
                for b in (exception.bstrDescription, exception.bstrSource, exception.bstrHelpFile):
                    rt.free(b)
                raise ComError(message, exception.scode or hr, source)
            if hr < 0:
                raise ComError(_CODE_TEXT.get(hr, 'automation error 0x%08X' % (hr & 0xFFFFFFFF)), hr,
                               arg_error=arg_error.value)
            try:
                value = self._unpack(result)
            finally:
                rt.clear(result)
            for ref, inner in refs:
                ref.value = self._unpack(inner)
            return value
        finally:
            for ref, inner in refs:
                rt.clear(inner)
            for i in range(count):
                rt.clear(variants[i])

    def get(self, name, *index):
        return self.invoke(self.dispid(name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, index)

    def put(self, name, value, *index):
        self.invoke(self.dispid(name), DISPATCH_PROPERTYPUT, index, put_value=value)

    def putref(self, name, value, *index):
        self.invoke(self.dispid(name), DISPATCH_PROPERTYPUTREF, index, put_value=value)

    def call(self, name, *args, **named):
        named_ids = {}
        if named:
            named_ids = {self._param_id(name, key): value for key, value in named.items()}
        return self.invoke(self.dispid(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, named=named_ids)

    def _param_id(self, member, parameter):
        ptr = self._live()
        texts = [C.create_string_buffer(n.encode('utf-16-le') + b'\0\0') for n in (member, parameter)]
        names = (C.c_void_p * 2)(*[C.cast(t, C.c_void_p) for t in texts])
        ids = (C.c_int32 * 2)()
        hr = _method(ptr, _GETIDSOFNAMES, 'GetIDsOfNames')(ptr, C.byref(IID_NULL), names, 2, 0x409, ids)
        if hr < 0:
            raise ComError("Unknown parameter '%s' of %s" % (parameter, member), hr)
        return ids[1]

    # -- type information -------------------------------------------------
    def _type_info(self):
        ptr = self._live()
        info = C.c_void_p()
        _check(_method(ptr, _GETTYPEINFO, 'GetTypeInfo')(ptr, 0, 0x409, C.byref(info)), 'GetTypeInfo')
        return info.value

    def interface_id(self):
        info = self._type_info()
        try:
            attr = C.POINTER(TYPEATTR)()
            _check(_method(info, _TI_GETTYPEATTR, 'GetTypeAttr')(info, C.byref(attr)), 'GetTypeAttr')
            guid = guid_to_str(attr.contents.guid)
            _method(info, _TI_RELEASETYPEATTR, 'ReleaseTypeAttr')(info, attr)
            return guid
        finally:
            _method(info, _RELEASE, 'Release')(info)

    def members(self):
        """[(dispid, name, invoke kind, parameter count)] from the type information."""
        info = self._type_info()
        rt = self._runtime
        out = []
        try:
            attr = C.POINTER(TYPEATTR)()
            _check(_method(info, _TI_GETTYPEATTR, 'GetTypeAttr')(info, C.byref(attr)), 'GetTypeAttr')
            count = attr.contents.cFuncs
            _method(info, _TI_RELEASETYPEATTR, 'ReleaseTypeAttr')(info, attr)
            for i in range(count):
                desc = C.POINTER(FUNCDESC)()
                _check(_method(info, _TI_GETFUNCDESC, 'GetFuncDesc')(info, i, C.byref(desc)), 'GetFuncDesc')
                d = desc.contents
                names = (C.c_void_p * 1)()
                got = C.c_uint32(0)
                _check(_method(info, _TI_GETNAMES, 'GetNames')(info, d.memid, names, 1, C.byref(got)), 'GetNames')
                name = rt.text(names[0])
                rt.free(names[0])
                out.append((d.memid, name, d.invkind, d.cParams))
                _method(info, _TI_RELEASEFUNCDESC, 'ReleaseFuncDesc')(info, desc)
        finally:
            _method(info, _RELEASE, 'Release')(info)
        return out

    def _info_from_type_information(self):
        kinds = {1: 'func', 2: 'get', 4: 'put', 8: 'putref'}
        members = {}
        for dispid, name, kind, params in self.members():
            entry = members.setdefault(name.lower(), {'name': name, 'dispid': dispid, 'kinds': [], 'params': [],
                                                      'returns': None})
            entry['kinds'].append(kinds.get(kind, 'func'))
            if kind in (1, 2):
                entry['params'] = [None] * params
        return {'members': members}

    # -- attribute sugar ----------------------------------------------------
    def _member_info(self, name):
        if self._info is None:
            try:
                info = _typelibs.get(self.interface_id().upper()) or self._info_from_type_information()
            except ComError:
                info = {}
            object.__setattr__(self, '_info', info)
        return self._info.get('members', {}).get(name.lower())

    def __getattr__(self, name):
        if name.startswith('_'):
            raise AttributeError(name)
        member = self._member_info(name)
        if member is None:
            self.dispid(name)  # raises ComError for an unknown name
            return lambda *args, **named: self.call(name, *args, **named)
        if 'get' in member['kinds'] and not member['params']:
            return self.get(name)
        if 'get' in member['kinds']:
            return _Indexed(self, name)
        return lambda *args, **named: self.call(name, *args, **named)

    def __setattr__(self, name, value):
        if name.startswith('_'):
            object.__setattr__(self, name, value)
        else:
            self.put(name, value)


class _Indexed:
    """A parameterised property: obj.Item[2] and obj.Item[2] = value."""

    def __init__(self, owner, name):
        self._owner, self._name = owner, name

    def __getitem__(self, index):
        index = index if isinstance(index, tuple) else (index,)
        return self._owner.get(self._name, *index)

    def __setitem__(self, index, value):
        index = index if isinstance(index, tuple) else (index,)
        self._owner.put(self._name, value, *index)

    def __call__(self, *index):
        return self._owner.get(self._name, *index)
