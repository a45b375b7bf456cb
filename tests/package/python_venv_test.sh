#!/usr/bin/env bash
# The Python client as a user installs it: into a fresh virtual environment,
# offline, then imported from outside the source tree to call the COM
# runtime's test object through the README's example; without the runtime
# library anywhere, the error says how to point at it.
#
# Environment: KV_SOURCE_DIR, KV_VERSION (the library's), PYTHON, KV_RUNTIME_DIR (the folder of
# libkvrt.so.5), KV_COMTEST_LIB, KV_PYTHON_PRELOAD (for a sanitized build).
set -euo pipefail

fail() { echo "python venv test: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kvcom-venv.XXXXXX")
trap 'rm -rf "$work"' EXIT
export PYTHONDONTWRITEBYTECODE=1
unset PYTHONPATH KV_LIBRARY_PATH LD_LIBRARY_PATH

# pip builds from a copy, so nothing is written into the source tree.
cp -r "$KV_SOURCE_DIR/host/python" "$work/src"
"$PYTHON" -m venv "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-deps --no-build-isolation --no-index \
    --disable-pip-version-check "$work/src" > "$work/pip.log" 2>&1 || fail "pip install failed: $(cat "$work/pip.log")"
rm -rf "$work/src"

cd "$work"
python=$work/venv/bin/python
where=$("$python" -c 'import kvcom; print(kvcom.__file__)')
case "$where" in
    "$work/venv/"*) ;;
    *) fail "kvcom was imported from $where, not from the environment" ;;
esac
version=$("$python" -c 'import importlib.metadata as m; print(m.version("kvcom"))')
[ "$version" = "$KV_VERSION" ] || fail "kvcom is version $version, the library $KV_VERSION"

example=$KV_SOURCE_DIR/host/examples/python/test_object.py
"$PYTHON" -c 'import sys; sys.exit(open(sys.argv[2]).read() not in open(sys.argv[1]).read())' \
    "$KV_SOURCE_DIR/README.md" "$example" || fail "README.md does not show test_object.py as it is"
cp "$example" "$work/"
out=$(KV_LIBRARY_PATH=$KV_RUNTIME_DIR LD_PRELOAD=${KV_PYTHON_PRELOAD:-} "$python" test_object.py "$KV_COMTEST_LIB") ||
    fail "the example failed"
expected=$'42\nHi Python (6)\nfailed: as asked'
[ "$out" = "$expected" ] || fail "the example printed: $out"

"$python" - <<'PY' || fail "a missing runtime library was not reported as it should be"
import kvcom
try:
    kvcom.load_runtime()
except kvcom.RuntimeNotFoundError as error:
    message = str(error)
    assert 'KV_LIBRARY_PATH is not set' in message, message
    assert 'install prefix' in message and '/venv/lib' in message, message
else:
    raise AssertionError('the runtime library was found where none is')
PY
echo "python venv test: installed offline, ran the example, reported the missing library"
