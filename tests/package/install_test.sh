#!/usr/bin/env bash
# The package as a user meets it: install the build into a fresh prefix
# outside the trees, then build the README's C++ example against that prefix,
# once through find_package and once through pkg-config, and run both without
# a display. Also: nothing installed leads back into the build or source tree.
#
# Environment: KV_SOURCE_DIR, KV_BUILD_DIR, CMAKE_COMMAND, CMAKE_GENERATOR, CXX, PYTHON,
# KV_PYTHON_PRELOAD (for a sanitized build).
set -euo pipefail

fail() { echo "install test: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kvmorvax-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
readme=$KV_SOURCE_DIR/README.md
example=$KV_SOURCE_DIR/host/examples/cpp

"$CMAKE_COMMAND" --install "$KV_BUILD_DIR" --prefix "$prefix" > "$work/install.log"

for f in lib/libkvrt.so.5 lib/cmake/kvMorvax/kvMorvaxConfig.cmake lib/cmake/kvMorvax/kvMorvaxConfigVersion.cmake \
         lib/pkgconfig/kvmorvax.pc include/kvmorvax/platform/rtl/DateTime.h include/kvmorvax/scale/TkvDateScaler.h \
         bin/kvhost share/kvmorvax/kvMorvaxControl.tlx share/kvmorvax/kvMorvaxControl_typelib.py \
         lib/python3/dist-packages/kvcom/__init__.py; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
soname=$(objdump -p "$prefix/lib/libkvrt.so.5" | awk '/SONAME/ {print $2}')
[ "$soname" = libkvrt.so.5 ] || fail "libkvrt's SONAME is '$soname'"
if grep -rlI -e "$KV_SOURCE_DIR" -e "$KV_BUILD_DIR" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
    fail "the package files above name the build or source tree"
fi

# Every header the package installs includes only headers it installs too.
"$PYTHON" - "$prefix/include/kvmorvax" <<'PY' || fail "installed headers include what is not installed"
import os, re, sys
root = sys.argv[1]
missing = []
for folder, _, names in os.walk(root):
    for name in names:
        header = os.path.join(folder, name)
        for included in re.findall(r'^\s*#\s*include\s+"([^"]+)"', open(header, encoding='utf-8').read(), re.M):
            if not any(os.path.isfile(os.path.join(base, included)) for base in (root, folder)):
                missing.append('%s: %s' % (os.path.relpath(header, root), included))
print('\n'.join(missing), file=sys.stderr)
sys.exit(1 if missing else 0)
PY

# The installed kvhost uses the installed libraries and the system's, nothing else.
ldd "$prefix/bin/kvhost" > "$work/ldd.txt"
kvrt=$(awk '$1 == "libkvrt.so.5" {print $3}' "$work/ldd.txt")
[ -n "$kvrt" ] && [ "$(realpath "$kvrt")" = "$(realpath "$prefix/lib/libkvrt.so.5")" ] ||
    fail "kvhost does not load the installed libkvrt: $(cat "$work/ldd.txt")"
if awk '/=>/ {print $3}' "$work/ldd.txt" | grep -v -e "^$prefix/" -e '^/lib/' -e '^/usr/lib/' -e '^/lib64/'; then
    fail "kvhost loads libraries from elsewhere"
fi
grep -q "not found" "$work/ldd.txt" && fail "kvhost misses a library: $(cat "$work/ldd.txt")"
[ "$(env -u DISPLAY "$prefix/bin/kvhost" version)" = 5.2 ] || fail "the installed kvhost does not run"

# The installed Python client finds the installed runtime library by itself.
found=$(cd "$work" && PYTHONPATH=$prefix/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 \
    LD_PRELOAD=${KV_PYTHON_PRELOAD:-} "$PYTHON" -c 'import kvcom; kvcom.load_runtime(); print(kvcom.find_runtime())')
[ "$found" = "$prefix/lib/libkvrt.so.5" ] || fail "the installed kvcom found the runtime at '$found'"

# The README shows the example's files as they are.
for f in scaler_png.cpp CMakeLists.txt; do
    "$PYTHON" -c 'import sys; sys.exit(open(sys.argv[2]).read() not in open(sys.argv[1]).read())' \
        "$readme" "$example/$f" || fail "README.md does not show host/examples/cpp/$f as it is"
done
pkg_line=$(grep -m1 'pkg-config --cflags --libs kvmorvax' "$readme" | sed 's/^\$ //') ||
    fail "README.md has no pkg-config line"

# What a sanitized build makes needs the sanitizer's leak check told about
# fontconfig's process-wide caches, as the project's own programs do.
printf 'leak:libfontconfig.so\n' > "$work/lsan.supp"
run_example() { ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$work/lsan.supp env -u DISPLAY "$@"; }
check_picture() {
    "$PYTHON" - "$1" <<'PY' || fail "$1 is not the scaler's picture"
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n' and data[12:16] == b'IHDR'
assert struct.unpack('>II', data[16:24]) == (800, 45), struct.unpack('>II', data[16:24])
PY
}

mkdir "$work/cmake-example" "$work/pc-example"
cp "$example/scaler_png.cpp" "$example/CMakeLists.txt" "$work/cmake-example/"
"$CMAKE_COMMAND" -S "$work/cmake-example" -B "$work/cmake-example/build" -G "$CMAKE_GENERATOR" \
    -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_PREFIX_PATH="$prefix" > "$work/configure.log" ||
    fail "configuring the example failed: $(cat "$work/configure.log")"
"$CMAKE_COMMAND" --build "$work/cmake-example/build" > "$work/build.log" ||
    fail "building the example failed: $(cat "$work/build.log")"
# (ldd's whole answer first: grep -q stopping early would break the pipe under pipefail.)
example_libs=$(ldd "$work/cmake-example/build/scaler_png")
[[ "$example_libs" == *"libkvrt.so.5 => $prefix/lib/"* ]] || fail "the example does not use the installed libkvrt"
(cd "$work/cmake-example" && run_example ./build/scaler_png picture.png) || fail "the example failed"
check_picture "$work/cmake-example/picture.png"

cp "$example/scaler_png.cpp" "$work/pc-example/"
(cd "$work/pc-example" && export PKG_CONFIG_PATH=$prefix/lib/pkgconfig && eval "${pkg_line/#c++ /$CXX }") ||
    fail "building the example with pkg-config failed: $pkg_line"
(cd "$work/pc-example" && LD_LIBRARY_PATH=$prefix/lib run_example ./scaler_png picture.png) ||
    fail "the example built with pkg-config failed"
check_picture "$work/pc-example/picture.png"
echo "install test: installed, built with find_package and pkg-config, ran both"
