"""Finding and loading the runtime library, libkvrt.so.5, which every library
of the controls links and whose exported functions the client calls."""
import ctypes
import os
import sysconfig
import sys

from .client import Runtime

LIBRARY_NAME = 'libkvrt.so.5'
PATH_VARIABLE = 'KV_LIBRARY_PATH'


class RuntimeNotFoundError(OSError):
    """The runtime library is in none of the places looked at."""


def _prefix_of(folder):
    """The install prefix a folder lies in: the parent of its nearest 'lib' ancestor."""
    folder = os.path.abspath(folder)
    while True:
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        if os.path.basename(folder) in ('lib', 'lib64'):
            return parent
        folder = parent


def prefix_library_folders():
    """The library folders of the prefix this package is installed in and of
    the interpreter's prefix, the package's own first."""
    multiarch = sysconfig.get_config_var('MULTIARCH')
    folders = []
    for prefix in (_prefix_of(os.path.dirname(__file__)), sys.prefix):
        if not prefix:
            continue
        for lib in ('lib', 'lib64'):
            folders.append(os.path.join(prefix, lib))
            if multiarch:
                folders.append(os.path.join(prefix, lib, multiarch))
    return list(dict.fromkeys(folders))


def find_runtime():
    """The path of the runtime library: in a folder of KV_LIBRARY_PATH (':'
    separated), else in the install prefix's library folder; None when neither
    holds it (the system's loader may still know it by name)."""
    listed = [f for f in os.environ.get(PATH_VARIABLE, '').split(os.pathsep) if f]
    for folder in listed + prefix_library_folders():
        path = os.path.join(folder, LIBRARY_NAME)
        if os.path.isfile(path):
            return path
    return None


def load_runtime():
    """Loads the runtime library and returns its functions as a kvcom.Runtime.
    Raises RuntimeNotFoundError naming KV_LIBRARY_PATH and the prefix folders
    when it is in none of them nor on the system's library path."""
    path = find_runtime()
    try:
        return Runtime(ctypes.CDLL(path or LIBRARY_NAME))
    except OSError as error:
        if path:
            raise
        listed = os.environ.get(PATH_VARIABLE)
        where = ('%s=%s does not hold it' % (PATH_VARIABLE, listed)) if listed else ('%s is not set' % PATH_VARIABLE)
        raise RuntimeNotFoundError(
            'cannot find the kvMorvax runtime library %s: %s, the install prefix does not hold it (%s), '
            'and the system\'s library path does not know it. Install the library into the prefix, or set %s '
            'to the folder that holds %s.' % (LIBRARY_NAME, where, ', '.join(prefix_library_folders()),
                                              PATH_VARIABLE, LIBRARY_NAME)) from error
