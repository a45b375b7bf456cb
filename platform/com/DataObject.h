/*
 * Declares IDataObject together with the FORMATETC and STGMEDIUM records it exchanges, plus the
 * few format, aspect, medium and direction constants used with them. The interfaces the records
 * point to are only forward-declared, so code can pass pointers to them without their definitions.
 */
#pragma once
// The OLE data-object interface and the structures it passes, so an object
// can be handed to drag and drop as the dragged thing.
#include "platform/com/Unknown.h"

namespace kv {

struct IEnumFORMATETC;
struct IEnumSTATDATA;
struct IAdviseSink;
struct IStream;
struct IStorage;

using CLIPFORMAT = WORD;
constexpr CLIPFORMAT CF_TEXT = 1;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD DATADIR_GET = 1;

struct DVTARGETDEVICE;

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
// The 2-byte format, 6 bytes of padding, the 8-byte device pointer, three 4-byte fields and 4
// bytes of tail padding make 32.
static_assert(sizeof(FORMATETC) == 32);

struct STGMEDIUM {
    DWORD tymed;
    union {
        void* hBitmap;
        void* hMetaFilePict;
        void* hEnhMetaFile;
        void* hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease;
};
// A 4-byte tymed padded to 8, the 8-byte union and the release pointer make 24; only the union
// member that tymed names holds a value.
static_assert(sizeof(STGMEDIUM) == 24);

struct IDataObject : IUnknown {
    static constexpr GUID Iid{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* formatIn, FORMATETC* formatOut) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, INT release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) = 0;
};

} // namespace kv
