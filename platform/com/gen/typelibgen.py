#!/usr/bin/env python3
"""Writes the C++ interfaces, dispatch tables, Invoke stubs, type-library
tables and the Python client's data module from a type-library description.

Usage: typelibgen.py DESCRIPTION OUTPUT_DIR NAME

The description is line-based. A line at the left margin opens a block
(library, enum, interface, dispinterface, coclass, alias); the indented lines
below it belong to it. '#' starts a comment.

    library TestLib
        uuid 6B1E0C2A-0D5E-4C55-9E36-3D1F8B7B5A01
        version 1.0
        lcid 0x409
        flags control
        doc "Test library"

    enum TestColor
        uuid ...
        tcRed = 0

    interface ITest : IDispatch
        uuid ...
        dual
        [1] method Add([in] I4 a, [in,opt] I4 b = 1) : I4   "adds"
        [2] property Item([in] I4 index) : BSTR get put
        [3] method Split([in] R8 value, [out] I4 whole, [in,out] VARIANT rest)

    coclass Test
        uuid ...
        default ITest
        source default ITestEvents

    alias AliasDataObject = VARIANT

Members are listed in function-table order; a property's accessors take one
slot each, in the order get, put, putref.
"""
import os
import re
import sys

SCALARS = {
    # name: (VT code, C++ type, VARIANT field)
    'I2': ('VT_I2', 'SHORT', 'iVal'),
    'I4': ('VT_I4', 'int32_t', 'lVal'),
    'UI4': ('VT_UI4', 'uint32_t', 'ulVal'),
    'R4': ('VT_R4', 'float', 'fltVal'),
    'R8': ('VT_R8', 'double', 'dblVal'),
    'DATE': ('VT_DATE', 'DATE', 'date'),
    'BOOL': ('VT_BOOL', 'VARIANT_BOOL', 'boolVal'),
    'BSTR': ('VT_BSTR', 'BSTR', 'bstrVal'),
    'CY': ('VT_CY', 'CY', 'cyVal'),
    'ERROR': ('VT_ERROR', 'SCODE', 'scode'),
    'VARIANT': ('VT_VARIANT', 'VARIANT', None),
    'IDispatch': ('VT_DISPATCH', 'IDispatch*', 'pdispVal'),
    'IUnknown': ('VT_UNKNOWN', 'IUnknown*', 'punkVal'),
}
VT_NUMBERS = {'VT_I2': 2, 'VT_I4': 3, 'VT_R4': 4, 'VT_R8': 5, 'VT_CY': 6, 'VT_DATE': 7, 'VT_BSTR': 8,
              'VT_DISPATCH': 9, 'VT_ERROR': 10, 'VT_BOOL': 11, 'VT_VARIANT': 12, 'VT_UNKNOWN': 13, 'VT_UI4': 19,
              'VT_PTR': 26}
MAX_PARAMS = 32
# Names the generated C++ cannot use for a member or a parameter.
RESERVED_MEMBERS = {'QueryInterface', 'AddRef', 'Release', 'GetTypeInfoCount', 'GetTypeInfo', 'GetIDsOfNames',
                    'Invoke', 'DispatchInfo', 'TypeLibrary'}
CPP_KEYWORDS = set('''
    alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
    compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
    default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
    int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch template
    this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t
    while xor xor_eq f self sink args'''.split())


class DescriptionError(Exception):
    pass


class Param:
    def __init__(self, name, type_name, attrs, default):
        self.name = name
        self.type_name = type_name
        self.attrs = attrs
        self.default = default

    @property
    def is_in(self):
        return 'in' in self.attrs or not ('out' in self.attrs or 'retval' in self.attrs)

    @property
    def is_out(self):
        return 'out' in self.attrs or 'retval' in self.attrs


class Member:
    def __init__(self, dispid, name, kind, params, retval, doc, line):
        self.dispid = dispid
        self.name = name
        self.kind = kind  # func, get, put, putref
        self.params = params  # without retval
        self.retval = retval  # type name or None
        self.doc = doc
        self.line = line

    @property
    def cpp_name(self):
        return {'func': self.name, 'get': 'get_' + self.name, 'put': 'put_' + self.name,
                'putref': 'putref_' + self.name}[self.kind]


class Block:
    def __init__(self, kind, name, line):
        self.kind = kind
        self.name = name
        self.line = line
        self.attrs = {}
        self.flags = set()
        self.doc = None
        self.uuid = None
        self.version = (1, 0)
        self.base = None
        self.members = []
        self.values = []
        self.impls = []  # (interface, flags)
        self.alias_of = None


def fail(line, message):
    raise DescriptionError('line %d: %s' % (line, message))


GUID_RE = re.compile(r'^\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\}?$')
IDENT_RE = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')


def parse_guid(text, line):
    m = GUID_RE.match(text)
    if not m:
        fail(line, 'not a GUID: %s' % text)
    return '-'.join(m.groups()).upper()


def split_doc(text, line):
    """Splits a trailing "doc string" (one outside any parentheses) off a line."""
    depth, quoted = 0, False
    for i, c in enumerate(text):
        if quoted:
            if c == '"':
                quoted = False
            continue
        if c == '"':
            if depth == 0:
                tail = text[i:].strip()
                if len(tail) < 2 or not tail.endswith('"') or '"' in tail[1:-1]:
                    fail(line, 'a doc string must end the line')
                return text[:i].rstrip(), tail[1:-1]
            quoted = True
        elif c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
    if quoted:
        fail(line, 'unbalanced quote')
    return text, None


def split_params(text, line):
    parts, depth, current = [], 0, ''
    for c in text:
        if c == '[':
            depth += 1
        elif c == ']':
            depth -= 1
        if c == ',' and depth == 0:
            parts.append(current)
            current = ''
        else:
            current += c
    if current.strip():
        parts.append(current)
    params = []
    for part in parts:
        part = part.strip()
        m = re.match(r'^\[([^\]]*)\]\s*(.*)$', part)
        attrs = set()
        if m:
            for a in m.group(1).split(','):
                a = a.strip()
                if a:
                    if a not in ('in', 'out', 'retval', 'opt', 'optional'):
                        fail(line, 'unknown parameter attribute %s' % a)
                    attrs.add('opt' if a == 'optional' else a)
            part = m.group(2)
        default = None
        if '=' in part:
            part, default = part.split('=', 1)
            default = default.strip()
            attrs.add('opt')
        words = part.split()
        if len(words) != 2 or not IDENT_RE.match(words[1]):
            fail(line, 'parameter must be "[attributes] Type name": %s' % part)
        params.append(Param(words[1], words[0], attrs, default))
    return params


def parse_member(block, text, line):
    dispid = None
    m = re.match(r'^\[\s*(-?(?:0x[0-9A-Fa-f]+|\d+))\s*\]\s*(.*)$', text)
    if m:
        dispid = int(m.group(1), 0)
        text = m.group(2)
    text, doc = split_doc(text, line)
    m = re.match(r'^(method|property)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(\((.*)\))?\s*(:\s*([A-Za-z_][A-Za-z0-9_]*))?\s*(.*)$', text)
    if not m:
        fail(line, 'cannot read member: %s' % text)
    what, name, params_text, ret, rest = m.group(1), m.group(2), m.group(4), m.group(6), m.group(7).split()
    params = split_params(params_text or '', line)
    if dispid is None and block.kind != 'interface-vtable':
        fail(line, '%s needs a dispatch id' % name)
    explicit_ret = [p for p in params if 'retval' in p.attrs]
    if explicit_ret:
        if ret or len(explicit_ret) > 1 or params[-1] is not explicit_ret[0]:
            fail(line, 'one retval, as the last parameter')
        ret = explicit_ret[0].type_name
        params = params[:-1]
    members = []
    if what == 'method':
        if rest:
            fail(line, 'unexpected %s' % ' '.join(rest))
        members.append(Member(dispid, name, 'func', params, ret, doc, line))
    else:
        if not ret:
            fail(line, 'property %s needs a type' % name)
        if not rest or any(r not in ('get', 'put', 'putref') for r in rest):
            fail(line, 'property %s needs get, put or putref' % name)
        for kind in ('get', 'put', 'putref'):
            if kind in rest:
                if kind == 'get':
                    members.append(Member(dispid, name, 'get', params, ret, doc, line))
                else:
                    value = Param('Value', ret, {'in'}, None)
                    members.append(Member(dispid, name, kind, params + [value], None, doc, line))
    return members


def parse(path):
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    blocks = []
    block = None
    for number, raw in enumerate(lines, 1):
        text = raw.split('#', 1)[0] if '"' not in raw else raw
        if '"' in raw and '#' in raw:
            # A '#' inside quotes stays; after the closing quote it starts a comment.
            q = False
            for i, c in enumerate(raw):
                if c == '"':
                    q = not q
                elif c == '#' and not q:
                    text = raw[:i]
                    break
        if not text.strip():
            continue
        indented = text[0] in ' \t'
        text = text.strip()
        if not indented:
            m = re.match(r'^(library|enum|interface|dispinterface|coclass|alias)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(.*)$', text)
            if not m:
                fail(number, 'expected a block: %s' % text)
            block = Block(m.group(1), m.group(2), number)
            rest = m.group(3).strip()
            if block.kind == 'interface':
                m2 = re.match(r'^:\s*([A-Za-z_][A-Za-z0-9_]*)$', rest)
                if not m2:
                    fail(number, 'interface %s needs ": Base"' % block.name)
                block.base = m2.group(1)
            elif block.kind == 'alias':
                m2 = re.match(r'^=\s*([A-Za-z_][A-Za-z0-9_]*)$', rest)
                if not m2:
                    fail(number, 'alias %s needs "= Type"' % block.name)
                block.alias_of = m2.group(1)
            elif rest:
                fail(number, 'unexpected %s' % rest)
            blocks.append(block)
            continue
        if block is None:
            fail(number, 'indented line outside a block')
        head = text.split()[0]
        if head == 'uuid':
            block.uuid = parse_guid(text.split()[1], number)
        elif head == 'version':
            m = re.match(r'^version\s+(\d+)\.(\d+)$', text)
            if not m:
                fail(number, 'version must be major.minor')
            block.version = (int(m.group(1)), int(m.group(2)))
        elif head == 'doc':
            _, doc = split_doc(text, number)
            block.doc = doc
        elif head == 'lcid':
            block.attrs['lcid'] = int(text.split()[1], 0)
        elif head == 'flags' or (head in ('dual', 'oleautomation', 'hidden', 'notinlib', 'noncreatable', 'control')):
            words = text.split()[1:] if head == 'flags' else text.split()
            block.flags.update(words)
        elif block.kind == 'enum':
            m = re.match(r'^([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(-?(?:0x[0-9A-Fa-f]+|\d+))$', text)
            if not m:
                fail(number, 'enumeration value must be "name = number"')
            block.values.append((m.group(1), int(m.group(2), 0)))
        elif block.kind == 'coclass':
            words = text.split()
            flags = 0
            if words[0] == 'source':
                flags |= 2
                words = words[1:]
            if words and words[0] == 'default':
                flags |= 1
                words = words[1:]
            elif words and words[0] == 'interface':
                words = words[1:]
            if len(words) != 1:
                fail(number, 'coclass line must be "[source] default|interface Name"')
            block.impls.append((words[0], flags))
        elif block.kind in ('interface', 'dispinterface'):
            if head in ('method', 'property') or head.startswith('['):
                kind = block.kind
                if block.kind == 'interface' and block.base == 'IUnknown':
                    block.kind = 'interface-vtable'
                block.members.extend(parse_member(block, text, number))
                block.kind = kind
            else:
                fail(number, 'unknown line in %s: %s' % (block.name, text))
        else:
            fail(number, 'unknown line in %s: %s' % (block.name, text))
    return blocks


class Library:
    def __init__(self, blocks, name):
        libs = [b for b in blocks if b.kind == 'library']
        if len(libs) != 1:
            raise DescriptionError('the description needs exactly one library block')
        self.lib = libs[0]
        self.name = name
        self.blocks = [b for b in blocks if b.kind != 'library']
        self.by_name = {}
        for b in self.blocks:
            if b.name in self.by_name:
                fail(b.line, 'duplicate name %s' % b.name)
            self.by_name[b.name] = b
        for b in blocks:
            if b.uuid is None and not (b.kind == 'alias'):
                fail(b.line, '%s needs a uuid' % b.name)
        uuids = {}
        for b in blocks:
            if b.uuid:
                if b.uuid in uuids:
                    fail(b.line, 'uuid of %s repeats that of %s' % (b.name, uuids[b.uuid]))
                uuids[b.uuid] = b.name
        self.check()

    def interface(self, name):
        b = self.by_name.get(name)
        return b if b and b.kind in ('interface', 'dispinterface') else None

    def is_dispatch(self, b):
        while b is not None:
            if b.kind == 'dispinterface':
                return True
            if b.base == 'IDispatch':
                return True
            if b.base == 'IUnknown':
                return False
            b = self.interface(b.base)
        return False

    def chain(self, b):
        """The interface and its bases within the library, base first."""
        out = []
        while b is not None:
            out.insert(0, b)
            b = self.interface(b.base) if b.kind == 'interface' else None
        return out

    def all_members(self, b):
        return [m for i in self.chain(b) for m in i.members]

    def type_info(self, type_name, line, automation=True):
        """(vt, cpp type, field, iid expression, enum?)"""
        alias = self.by_name.get(type_name)
        if alias is not None and alias.kind == 'alias':
            type_name = alias.alias_of
        if type_name in SCALARS:
            vt, cpp, field = SCALARS[type_name]
            return vt, cpp, field, None, None
        if type_name == 'ptr':
            if automation:
                fail(line, 'ptr is not an automation type')
            return 'VT_PTR', 'void*', None, None, None
        b = self.by_name.get(type_name)
        if b is None:
            fail(line, 'unknown type %s' % type_name)
        if b.kind == 'enum':
            return 'VT_I4', b.name, 'lVal', None, b.name
        if b.kind in ('interface', 'dispinterface'):
            vt = 'VT_DISPATCH' if self.is_dispatch(b) else 'VT_UNKNOWN'
            cpp = (b.name if b.kind == 'interface' else 'IDispatch') + '*'
            return vt, cpp, None, '&%s' % ('IID_' + b.name), None
        fail(line, '%s is not a type' % type_name)

    def check(self):
        for b in self.blocks:
            if b.kind in ('interface', 'dispinterface'):
                names = {}
                for m in b.members:
                    if m.name in RESERVED_MEMBERS or m.name in CPP_KEYWORDS:
                        fail(m.line, '%s cannot be a member name' % m.name)
                    if m.name.upper() in names and names[m.name.upper()] != m.dispid:
                        fail(m.line, '%s already has another dispatch id' % m.name)
                    names[m.name.upper()] = m.dispid
                    declared = m.params[:-1] if m.kind in ('put', 'putref') else m.params
                    # A property's value and a method's result are parameters named Value and Result.
                    generated = 'Result' if m.kind == 'func' and m.retval else ('Value' if m.kind != 'func' else None)
                    for p in declared:
                        if p.name in CPP_KEYWORDS or p.name == generated:
                            fail(m.line, '%s cannot be a parameter name' % p.name)
                    if len(set(p.name for p in declared)) != len(declared):
                        fail(m.line, 'two parameters of %s share a name' % m.name)
            if b.kind == 'interface':
                if b.base not in ('IUnknown', 'IDispatch'):
                    base = self.by_name.get(b.base)
                    if base is None or base.kind != 'interface':
                        fail(b.line, 'unknown base %s' % b.base)
                automation = self.is_dispatch(b)
                seen = {}
                for m in self.all_members(b):
                    key = (m.dispid, m.kind)
                    if automation and key in seen and seen[key] is not m:
                        fail(m.line, 'dispatch id %s of %s repeats %s' % (m.dispid, m.name, seen[key].name))
                    seen[key] = m
                for m in b.members:
                    if len(m.params) > MAX_PARAMS:
                        fail(m.line, 'more than %d parameters' % MAX_PARAMS)
                    for p in m.params:
                        self.type_info(p.type_name, m.line, automation)
                        if p.default is not None and not re.match(r'^(-?\d+(\.\d+)?|"[^"]*")$', p.default):
                            fail(m.line, 'default of %s must be a number or a string' % p.name)
                        if 'retval' in p.attrs:
                            fail(m.line, 'retval must be last')
                    if m.retval:
                        self.type_info(m.retval, m.line, automation)
                    optional_seen = False
                    for p in m.params:
                        if 'opt' in p.attrs:
                            optional_seen = True
                        elif optional_seen and m.kind == 'func':
                            fail(m.line, 'a required parameter follows an optional one in %s' % m.name)
            elif b.kind == 'dispinterface':
                for m in b.members:
                    if m.kind != 'func' or m.retval:
                        fail(m.line, 'event %s must be a method without a result' % m.name)
                    for p in m.params:
                        self.type_info(p.type_name, m.line)
            elif b.kind == 'coclass':
                for name, _ in b.impls:
                    if self.interface(name) is None:
                        fail(b.line, 'coclass %s names unknown interface %s' % (b.name, name))


def guid_init(text):
    p = text.split('-')
    d4 = p[3] + p[4]
    return '{0x%s, 0x%s, 0x%s, {%s}}' % (p[0], p[1], p[2], ', '.join('0x' + d4[i:i + 2] for i in range(0, 16, 2)))


def c_string(text):
    if text is None:
        return 'nullptr'
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def cpp_param(lib, p, line):
    vt, cpp, _, _, _ = lib.type_info(p.type_name, line, False)
    if p.is_out:
        return '%s* %s' % (cpp, p.name)
    return '%s %s' % (cpp, p.name)


def member_signature(lib, m):
    params = [cpp_param(lib, p, m.line) for p in m.params]
    if m.retval:
        _, cpp, _, _, _ = lib.type_info(m.retval, m.line, False)
        params.append('%s* %s' % (cpp, 'Value' if m.kind == 'get' else 'Result'))
    return 'HRESULT %s(%s)' % (m.cpp_name, ', '.join(params))


def write_header(lib, out):
    w = out.append
    guard_ns = 'kv'
    w('// Generated by platform/com/gen/typelibgen.py from the %s description. Do not edit.' % lib.name)
    w('#pragma once')
    w('#include "platform/com/DispatchImpl.h"')
    w('')
    w('namespace %s {' % guard_ns)
    w('')
    w('extern const TTypeLibInfo TypeLib_%s;' % lib.name)
    w('constexpr GUID LIBID_%s%s;' % (lib.name, guid_init(lib.lib.uuid)))
    w('')
    for b in lib.blocks:
        if b.kind == 'interface':
            w('struct %s;' % b.name)
    w('')
    for b in lib.blocks:
        if b.kind == 'enum':
            if b.doc:
                w('// %s' % b.doc)
            w('enum class %s : int32_t {' % b.name)
            for name, value in b.values:
                w('    %s = %d,' % (name, value))
            w('};')
            w('')
        elif b.kind in ('interface', 'dispinterface'):
            w('constexpr GUID IID_%s%s;' % (b.name, guid_init(b.uuid)))
        elif b.kind == 'coclass':
            w('constexpr GUID CLSID_%s%s;' % (b.name, guid_init(b.uuid)))
    w('')
    for b in lib.blocks:
        if b.kind != 'interface':
            continue
        if b.doc:
            w('// %s' % b.doc)
        w('struct %s : %s {' % (b.name, b.base))
        w('    static constexpr GUID Iid = IID_%s;' % b.name)
        w('    using Base = %s;' % b.base)
        if lib.is_dispatch(b):
            w('    static const TInterfaceInfo& DispatchInfo();')
            w('    static const TTypeLibInfo& TypeLibrary() { return TypeLib_%s; }' % lib.name)
        for m in b.members:
            w('    virtual %s = 0;' % member_signature(lib, m))
        w('};')
        w('')
    for b in lib.blocks:
        if b.kind == 'interface' and lib.is_dispatch(b):
            write_guarded(lib, b, w)
    for b in lib.blocks:
        if b.kind != 'dispinterface':
            continue
        w('// Fires the events of %s at one sink, arguments passed as declared;' % b.name)
        w('// a by-reference argument receives what the sink wrote.')
        w('struct Fire%s {' % b.name)
        for m in b.members:
            params = ', '.join(['IDispatch* sink'] + [cpp_param(lib, p, m.line) for p in m.params])
            w('    static HRESULT %s(%s);' % (m.name, params))
        w('};')
        w('')
    w('} // namespace %s' % guard_ns)


def write_guarded(lib, b, w):
    """TGuardedImpl<I, Impl>: I's function table over Impl's Auto_ members,
    which return their result and throw on failure."""
    w('// %s over Impl\'s Auto_<member> functions: each returns the member\'s' % b.name)
    w('// result (or nothing) and throws on failure; this layer gives HRESULTs,')
    w('// and error info carrying the message.')
    w('template <class Impl> class TGuardedImpl<%s, Impl> : public TDispatchImpl<%s> {' % (b.name, b.name))
    w('public:')
    for m in lib.all_members(b):
        names = [p.name for p in m.params]
        w('    %s override {' % member_signature(lib, m))
        call = 'static_cast<Impl*>(this)->Auto_%s(%s)' % (m.cpp_name, ', '.join(names))
        if m.retval:
            out = 'Value' if m.kind == 'get' else 'Result'
            w('        if (!%s) return E_POINTER;' % out)
            body = '*%s = %s;' % (out, call)
        else:
            body = '%s;' % call
        w('        return static_cast<Impl*>(this)->SafeCall(IID_%s, [&] {' % b.name)
        w('            %s' % body)
        w('            return S_OK;')
        w('        });')
        w('    }')
    w('};')
    w('')


def fire_arg(lib, p, index, line):
    """Statements filling args[index] (reversed order) for one event parameter."""
    vt, cpp, field, iid, enum = lib.type_info(p.type_name, line)
    slot = 'args[%d]' % index
    if p.is_out:
        if vt == 'VT_VARIANT':
            return ['%s.vt = VT_BYREF | VT_VARIANT;' % slot, '%s.pvarVal = %s;' % (slot, p.name)]
        return ['%s.vt = VT_BYREF | %s;' % (slot, vt), '%s.byref = %s;' % (slot, p.name)]
    if vt == 'VT_VARIANT':
        return ['%s = %s;' % (slot, p.name)]
    if iid:
        return ['%s.vt = %s;' % (slot, vt), '%s.punkVal = %s;' % (slot, p.name)]
    if enum:
        return ['%s.vt = VT_I4;' % slot, '%s.lVal = static_cast<int32_t>(%s);' % (slot, p.name)]
    return ['%s.vt = %s;' % (slot, vt), '%s.%s = %s;' % (slot, field, p.name)]


def stub_arg(lib, p, index, line):
    vt, cpp, field, iid, enum = lib.type_info(p.type_name, line)
    if p.is_out:
        return 'static_cast<%s*>(f.Ref(%d))' % (cpp, index)
    if enum:
        return 'static_cast<%s>(f.Arg(%d).lVal)' % (enum, index)
    if vt == 'VT_VARIANT':
        return 'f.Arg(%d)' % index
    if iid:
        return 'static_cast<%s>(f.Arg(%d).byref)' % (cpp, index)
    return 'f.Arg(%d).%s' % (index, field)


def param_flags(p):
    flags = []
    if 'in' in p.attrs or not p.is_out:
        flags.append('PARAMFLAG_FIN')
    if 'out' in p.attrs:
        flags.append('PARAMFLAG_FOUT')
    if 'opt' in p.attrs:
        flags.append('PARAMFLAG_FOPT')
    if p.default is not None:
        flags.append('PARAMFLAG_FHASDEFAULT')
    return ' | '.join(flags) if flags else 'PARAMFLAG_NONE'


def param_row(lib, p, line, retval=False):
    vt, _, _, iid, _ = lib.type_info(p.type_name, line)
    number, text = '0', 'nullptr'
    if p.default is not None:
        if p.default.startswith('"'):
            text = c_string(p.default[1:-1])
        else:
            number = p.default
    flags = 'PARAMFLAG_FOUT | PARAMFLAG_FRETVAL' if retval else param_flags(p)
    return '{%s, %s, USHORT(%s), %s, %s, %s, %s}' % (c_string(p.name), vt, flags, iid or 'nullptr',
                                                     c_string(p.type_name), number, text)


def type_row(lib, b, type_index):
    """(kind, type flags, base index, alias type) of one type info."""
    flags = []
    base_index, alias = -1, 'VT_EMPTY'
    if b.kind == 'enum':
        kind = 'TKIND_ENUM'
    elif b.kind == 'coclass':
        kind = 'TKIND_COCLASS'
        if 'noncreatable' not in b.flags:
            flags.append('TYPEFLAG_FCANCREATE')
        if 'control' in b.flags:
            flags.append('TYPEFLAG_FCONTROL')
    elif b.kind == 'alias':
        kind = 'TKIND_ALIAS'
        alias = lib.type_info(b.alias_of, b.line)[0]
    else:
        dispatch = lib.is_dispatch(b)
        kind = 'TKIND_DISPATCH' if dispatch else 'TKIND_INTERFACE'
        if dispatch:
            flags.append('TYPEFLAG_FDISPATCHABLE')
        if 'dual' in b.flags:
            flags.append('TYPEFLAG_FDUAL')
        if 'dual' in b.flags or 'oleautomation' in b.flags:
            flags.append('TYPEFLAG_FOLEAUTOMATION')
        if b.kind == 'interface' and b.base in type_index:
            base_index = type_index[b.base]
    if 'hidden' in b.flags:
        flags.append('TYPEFLAG_FHIDDEN')
    return kind, flags, base_index, alias


def lib_flags_of(lib):
    flags = []
    if 'control' in lib.lib.flags:
        flags.append('LIBFLAG_FCONTROL')
    if 'hidden' in lib.lib.flags:
        flags.append('LIBFLAG_FHIDDEN')
    return flags


def write_source(lib, out):
    w = out.append
    n = lib.name
    w('// Generated by platform/com/gen/typelibgen.py from the %s description. Do not edit.' % n)
    w('#include "typelib/%s.h"' % n)
    w('')
    w('namespace kv {')
    w('')
    w('namespace {')
    type_index = {}
    in_lib = [b for b in lib.blocks if not ('notinlib' in b.flags) and b.kind != 'library']
    for i, b in enumerate(in_lib):
        type_index[b.name] = i
    for b in lib.blocks:
        if b.kind not in ('interface', 'dispinterface') or not lib.is_dispatch(b):
            continue
        members = lib.all_members(b)
        first_slot = 7
        tag = b.name
        for i, m in enumerate(members):
            if b.kind == 'interface':
                args = [stub_arg(lib, p, k, m.line) for k, p in enumerate(m.params)]
                if m.retval:
                    _, cpp, _, _, _ = lib.type_info(m.retval, m.line)
                    args.append('static_cast<%s*>(f.Ref(%d))' % (cpp, len(m.params)))
                w('HRESULT Stub_%s_%d(void* self, const TInvokeFrame& f) {' % (tag, i))
                if not m.params and not m.retval:
                    w('    (void)f;')
                w('    return static_cast<%s*>(self)->%s(%s);' % (b.name, m.cpp_name, ', '.join(args)))
                w('}')
            rows = [param_row(lib, p, m.line) for p in m.params]
            if m.retval:
                rows.append(param_row(lib, Param('Result', m.retval, {'out', 'retval'}, None), m.line, True))
            if rows:
                w('const TParamInfo Params_%s_%d[] = {' % (tag, i))
                for r in rows:
                    w('    %s,' % r)
                w('};')
        w('const TMemberInfo Members_%s[] = {' % tag)
        for i, m in enumerate(members):
            kind = {'func': 'INVOKE_FUNC', 'get': 'INVOKE_PROPERTYGET', 'put': 'INVOKE_PROPERTYPUT',
                    'putref': 'INVOKE_PROPERTYPUTREF'}[m.kind]
            has_params = bool(m.params) or bool(m.retval)
            optional = sum(1 for p in m.params if 'opt' in p.attrs)
            stub = ('Stub_%s_%d' % (tag, i)) if b.kind == 'interface' else 'nullptr'
            w('    {%d, %s, %s, %d, %d, %s, %s, %s, %d, %s},' % (
                m.dispid, c_string(m.name), kind, len(m.params), optional,
                ('Params_%s_%d' % (tag, i)) if has_params else 'nullptr', 'true' if m.retval else 'false',
                stub, first_slot + i, c_string(m.doc)))
        w('};')
        order = sorted(range(len(members)), key=lambda i: (members[i].dispid, i))
        w('const SHORT ByDispid_%s[] = {%s};' % (tag, ', '.join(str(i) for i in order)))
        names = {}
        for m in members:
            names.setdefault(m.name.upper(), m.dispid)
        w('const TNameIndexEntry Names_%s[] = {' % tag)
        for upper in sorted(names):
            w('    {%s, %d},' % (c_string(upper), names[upper]))
        w('};')
        w('const TInterfaceInfo Info_%s{%s, IID_%s, Members_%s, %d, ByDispid_%s, Names_%s, %d, 7};' % (
            tag, c_string(b.name), b.name, tag, len(members), tag, tag, len(names)))
        w('')
    for b in in_lib:
        if b.kind == 'enum':
            w('const TEnumValueInfo Values_%s[] = {' % b.name)
            for name, value in b.values:
                w('    {%s, %d},' % (c_string(name), value))
            w('};')
        if b.kind == 'coclass':
            w('const TImplTypeInfo Impls_%s[] = {' % b.name)
            for name, flags in b.impls:
                if name not in type_index:
                    fail(b.line, '%s is not in the library' % name)
                w('    {%d, %d},' % (type_index[name], flags))
            w('};')
    w('')
    w('const TTypeInfoData Types[] = {')
    for b in in_lib:
        guid = 'GUID%s' % guid_init(b.uuid) if b.uuid else 'GUID_NULL'
        major, minor = b.version
        kind, flags, base_index, alias = type_row(lib, b, type_index)
        iface, values, impls = 'nullptr', ('nullptr', 0), ('nullptr', 0)
        if b.kind == 'enum':
            values = ('Values_%s' % b.name, len(b.values))
        elif b.kind == 'coclass':
            impls = ('Impls_%s' % b.name, len(b.impls))
        elif kind == 'TKIND_DISPATCH':
            iface = '&Info_%s' % b.name
        w('    {%s, %s, %s, %s, WORD(%s), %d, %d, %s, %d, %s, %d, %s, %d, %s},' % (
            c_string(b.name), c_string(b.doc), guid, kind, ' | '.join(flags) or '0', major, minor, iface,
            base_index, values[0], values[1], impls[0], impls[1], alias))
    w('};')
    w('} // namespace')
    w('')
    lib_flags = lib_flags_of(lib)
    w('const TTypeLibInfo TypeLib_%s{%s, %s, LIBID_%s, %d, %d, 0x%x, WORD(%s), Types, %d};' % (
        n, c_string(n), c_string(lib.lib.doc), n, lib.lib.version[0], lib.lib.version[1],
        lib.lib.attrs.get('lcid', 0), ' | '.join(lib_flags) or '0', len(in_lib)))
    w('')
    for b in lib.blocks:
        if b.kind == 'interface' and lib.is_dispatch(b):
            w('const TInterfaceInfo& %s::DispatchInfo() { return Info_%s; }' % (b.name, b.name))
    w('')
    for b in lib.blocks:
        if b.kind != 'dispinterface':
            continue
        for m in b.members:
            params = ', '.join(['IDispatch* sink'] + [cpp_param(lib, p, m.line) for p in m.params])
            w('HRESULT Fire%s::%s(%s) {' % (b.name, m.name, params))
            count = len(m.params)
            if count:
                # The arguments are borrowed from the caller: the sink must not free them.
                w('    VARIANT args[%d];' % count)
                w('    for (VARIANT& a : args) VariantInit(&a);')
                for k, p in enumerate(m.params):
                    for line in fire_arg(lib, p, count - 1 - k, m.line):
                        w('    ' + line)
                w('    return TDispatcher::Fire(sink, %d, args, %d);' % (m.dispid, count))
            else:
                w('    return TDispatcher::Fire(sink, %d, nullptr, 0);' % m.dispid)
            w('}')
    w('')
    w('} // namespace kv')


NUMBERS = {
    'TKIND_ENUM': 0, 'TKIND_INTERFACE': 3, 'TKIND_DISPATCH': 4, 'TKIND_COCLASS': 5, 'TKIND_ALIAS': 6,
    'TYPEFLAG_FCANCREATE': 0x2, 'TYPEFLAG_FHIDDEN': 0x10, 'TYPEFLAG_FCONTROL': 0x20, 'TYPEFLAG_FDUAL': 0x40,
    'TYPEFLAG_FOLEAUTOMATION': 0x100, 'TYPEFLAG_FDISPATCHABLE': 0x1000,
    'PARAMFLAG_NONE': 0, 'PARAMFLAG_FIN': 0x1, 'PARAMFLAG_FOUT': 0x2, 'PARAMFLAG_FRETVAL': 0x8,
    'PARAMFLAG_FOPT': 0x10, 'PARAMFLAG_FHASDEFAULT': 0x20,
    'LIBFLAG_FCONTROL': 0x2, 'LIBFLAG_FHIDDEN': 0x4, 'VT_EMPTY': 0,
}
KIND_NUMBERS = {'func': 1, 'get': 2, 'put': 4, 'putref': 8}
TYPELIB_MAGIC = b'KVTLB\x01\x00\x00'


def write_binary(lib):
    """The library as a type-library file of our own format: the magic, the
    total length, then every table the C++ side holds, little-endian; text
    as a 32-bit length and UTF-8 (0xFFFFFFFF for none)."""
    import struct
    out = bytearray()

    def u16(v):
        out.extend(struct.pack('<H', v & 0xFFFF))

    def i16(v):
        out.extend(struct.pack('<h', v))

    def i32(v):
        out.extend(struct.pack('<i', v))

    def u32(v):
        out.extend(struct.pack('<I', v))

    def text(t):
        if t is None:
            u32(0xFFFFFFFF)
        else:
            data = t.encode('utf-8')
            u32(len(data))
            out.extend(data)

    def guid(g):
        if g is None:
            out.extend(bytes(16))
            return
        parts = g.split('-')
        out.extend(struct.pack('<IHH', int(parts[0], 16), int(parts[1], 16), int(parts[2], 16)))
        out.extend(bytes.fromhex(parts[3] + parts[4]))

    def flags(names):
        value = 0
        for name in names:
            value |= NUMBERS[name]
        return value

    def vt(name):
        return NUMBERS.get(name, VT_NUMBERS.get(name, 0))

    def param(p, line, retval=False):
        vt_name, _, _, iid, _ = lib.type_info(p.type_name, line)
        text(p.name)
        u16(vt(vt_name))
        names = ['PARAMFLAG_FOUT', 'PARAMFLAG_FRETVAL'] if retval else param_flags(p).split(' | ')
        u16(flags(names))
        target = lib.by_name.get(iid[len('&IID_'):]) if iid else None
        out.append(1 if target else 0)
        guid(target.uuid if target else None)
        text(p.type_name)
        number, default_text = 0.0, None
        if p.default is not None:
            if p.default.startswith('"'):
                default_text = p.default[1:-1]
            else:
                number = float(p.default)
        out.extend(struct.pack('<d', number))
        text(default_text)

    in_lib = [b for b in lib.blocks if not ('notinlib' in b.flags) and b.kind != 'library']
    type_index = {b.name: i for i, b in enumerate(in_lib)}
    out.extend(TYPELIB_MAGIC)
    u32(0)  # the total length, filled in at the end
    text(lib.name)
    text(lib.lib.doc)
    guid(lib.lib.uuid)
    u16(lib.lib.version[0])
    u16(lib.lib.version[1])
    u32(lib.lib.attrs.get('lcid', 0))
    u16(flags(lib_flags_of(lib)))
    u32(len(in_lib))
    for b in in_lib:
        kind, type_flags, base_index, alias = type_row(lib, b, type_index)
        text(b.name)
        text(b.doc)
        guid(b.uuid)
        i32(NUMBERS[kind])
        u16(flags(type_flags))
        u16(b.version[0])
        u16(b.version[1])
        i32(base_index)
        u16(vt(alias))
        u32(len(b.values))
        for name, value in b.values:
            text(name)
            i32(value)
        u32(len(b.impls))
        for name, impl_flags in b.impls:
            i32(type_index[name])
            i32(impl_flags)
        members = lib.all_members(b) if kind == 'TKIND_DISPATCH' else []
        out.append(1 if kind == 'TKIND_DISPATCH' else 0)
        u32(len(members))
        for i, m in enumerate(members):
            i32(m.dispid)
            text(m.name)
            i32(KIND_NUMBERS[m.kind])
            i16(len(m.params))
            i16(sum(1 for p in m.params if 'opt' in p.attrs))
            out.append(1 if m.retval else 0)
            i16(7 + i)
            text(m.doc)
            for p in m.params:
                param(p, m.line)
            if m.retval:
                param(Param('Result', m.retval, {'out', 'retval'}, None), m.line, True)
    out[8:12] = struct.pack('<I', len(out))
    return bytes(out)


def write_embedded(lib, blob, out):
    """The type-library file inside the library that carries it, found by its magic."""
    w = out.append
    w('')
    w('// The type library as a file of its own format, carried in the library so')
    w('// that LoadTypeLib finds it without running any of the library\'s code.')
    w('extern "C" __attribute__((used, visibility("hidden"))) const unsigned char kvTypeLibData_%s[%d] = {'
      % (lib.name, len(blob)))
    for i in range(0, len(blob), 24):
        w('    ' + ', '.join(str(b) for b in blob[i:i + 24]) + ',')
    w('};')


def write_python(lib, out):
    w = out.append
    w('"""Generated by platform/com/gen/typelibgen.py from the %s description. Do not edit."""' % lib.name)
    w('')
    w('LIBRARY = %r' % {'name': lib.name, 'guid': '{%s}' % lib.lib.uuid, 'version': lib.lib.version,
                        'doc': lib.lib.doc})
    enums = {b.name: dict(b.values) for b in lib.blocks if b.kind == 'enum'}
    w('ENUMS = %r' % enums)
    interfaces = {}
    for b in lib.blocks:
        if b.kind not in ('interface', 'dispinterface') or not lib.is_dispatch(b):
            continue
        members = {}
        for m in lib.all_members(b):
            entry = members.setdefault(m.name.lower(), {'name': m.name, 'dispid': m.dispid, 'kinds': [],
                                                        'params': [], 'returns': None})
            entry['kinds'].append(m.kind)
            if m.kind in ('func', 'get'):
                entry['params'] = [(p.name, p.type_name, sorted(p.attrs), p.default) for p in m.params]
                entry['returns'] = m.retval
        interfaces['{%s}' % b.uuid] = {'name': b.name, 'members': members}
    w('INTERFACES = %r' % interfaces)
    w('COCLASSES = %r' % {b.name: '{%s}' % b.uuid for b in lib.blocks if b.kind == 'coclass'})


def write_if_changed(path, lines):
    text = '\n'.join(lines) + '\n'
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write('usage: typelibgen.py DESCRIPTION OUTPUT_DIR NAME\n')
        return 2
    description, output_dir, name = argv[1:]
    try:
        lib = Library(parse(description), name)
        header, source, python = [], [], []
        write_header(lib, header)
        write_source(lib, source)
        write_python(lib, python)
        blob = write_binary(lib)
        write_embedded(lib, blob, source)
    except DescriptionError as e:
        sys.stderr.write('%s: %s\n' % (description, e))
        return 1
    os.makedirs(os.path.join(output_dir, 'typelib'), exist_ok=True)
    write_if_changed(os.path.join(output_dir, 'typelib', name + '.h'), header)
    write_if_changed(os.path.join(output_dir, 'typelib', name + '.cpp'), source)
    write_if_changed(os.path.join(output_dir, 'typelib', name + '_typelib.py'), python)
    tlb = os.path.join(output_dir, 'typelib', name + '.tlb')
    try:
        with open(tlb, 'rb') as f:
            same = f.read() == blob
    except OSError:
        same = False
    if not same:
        with open(tlb, 'wb') as f:
            f.write(blob)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
