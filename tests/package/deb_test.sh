#!/usr/bin/env bash
# The Debian package of the build: made by cpack, it declares the Debian
# library packages it runs on and holds the libraries, headers, kvhost, the
# CMake and pkg-config files and the Python client. (Installing it
# system-wide is left to people.)
#
# Environment: KV_BUILD_DIR, CPACK_COMMAND.
set -euo pipefail

fail() { echo "deb test: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kvmorvax-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$CPACK_COMMAND" --config "$KV_BUILD_DIR/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/kvmorvax_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no kvmorvax .deb: $(ls "$work")"

depends=$(dpkg-deb --field "${debs[0]}" Depends)
for p in libcairo2 libpango-1.0-0 libpangocairo-1.0-0 libx11-6 libstdc++6 libc6; do
    [[ ", $depends," == *", $p "* || ", $depends," == *", $p,"* ]] || fail "Depends lacks $p: $depends"
done
[[ "$depends" != *kvmorvax* ]] || fail "the package depends on its own libraries: $depends"

dpkg-deb --contents "${debs[0]}" | awk '{print $6}' > "$work/contents.txt"
for f in ./usr/lib/libkvrt.so.5 ./usr/lib/libkvscale.a ./usr/lib/libkvui.a ./usr/bin/kvhost \
         ./usr/include/kvmorvax/scale/TkvDateScaler.h ./usr/include/kvmorvax/platform/ui/TForm.h \
         ./usr/include/kvmorvax/typelib/kvMorvaxControl.h \
         ./usr/lib/cmake/kvMorvax/kvMorvaxConfig.cmake ./usr/lib/cmake/kvMorvax/kvMorvaxConfigVersion.cmake \
         ./usr/lib/cmake/kvMorvax/kvMorvaxTargets.cmake ./usr/lib/pkgconfig/kvmorvax.pc \
         ./usr/share/kvmorvax/kvMorvaxControl.tlx ./usr/lib/python3/dist-packages/kvcom/__init__.py; do
    grep -qx -- "$f" "$work/contents.txt" || fail "the package lacks $f"
done
if grep -E '/tests?/|/bench/|_test\.' "$work/contents.txt"; then fail "the package holds tests"; fi
echo "deb test: $(basename "${debs[0]}"), Depends: $depends"
