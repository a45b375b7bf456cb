"""The COM runtime's test object, called from Python.

    python3 test_object.py PATH/libkvcomtest.so

kvcom finds the runtime library by itself (KV_LIBRARY_PATH, else the prefix
it is installed in); the test object's library comes from the build's
tests/platform/com folder."""
import ctypes
import sys

import kvcom

runtime = kvcom.load_runtime()
objects = ctypes.CDLL(sys.argv[1])
objects.kvTestCreateObject.restype = ctypes.c_void_p

with kvcom.Dispatch(runtime, objects.kvTestCreateObject()) as obj:
    obj.put('Count', 41)
    print(obj.call('Add', obj.get('Count'), 1))  # 42
    print(obj.call('Greet', 'Python'))  # Hi Python (6)
    try:
        obj.call('Fail', 'as asked')
    except kvcom.ComError as error:
        print('failed:', error.message)
