"""Automation client on ctypes: calls an object's IDispatch by name.

    import kvcom
    runtime = kvcom.load_runtime()               # libkvrt.so.5, see kvcom.library
    obj = kvcom.Dispatch(runtime, pointer)       # takes over one reference
    obj.put("Count", 3); obj.get("Count"); obj.call("Add", 2, 3)
    obj.Count = 3; obj.Count; obj.Add(2, 3)      # with the library's data module loaded

kvcom.Dispatch('Library.Class') creates a registered class's object;
kvcom.connect(obj, handler) delivers its events to the handler's methods
(see kvcom.events).

Automation errors become ComError carrying the callee's message. Strings
cross as UTF-16 BSTRs; dates as datetime.datetime; kvcom.Ref(value) passes a
value by reference and holds the result afterwards.
"""
from .library import RuntimeNotFoundError, find_runtime, load_runtime
from .client import (ComError, Dispatch, Ref, Runtime, MISSING, NULL, load_typelib, guid_to_str,
                     date_from_ole, date_to_ole)
from .events import (Connection, PropertyBag, connect, create, free_unused_libraries, load, load_bag, pump,
                     register_server, runtime, save, save_bag, unregister_server)

__all__ = ['ComError', 'Dispatch', 'Ref', 'Runtime', 'MISSING', 'NULL', 'load_typelib', 'guid_to_str',
           'date_from_ole', 'date_to_ole', 'Connection', 'PropertyBag', 'connect', 'create',
           'free_unused_libraries', 'load', 'load_bag', 'pump', 'register_server', 'runtime', 'save', 'save_bag',
           'unregister_server', 'RuntimeNotFoundError', 'find_runtime', 'load_runtime']
