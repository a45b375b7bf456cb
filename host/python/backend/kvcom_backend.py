"""The package's build backend, on the standard library alone: pip builds
and installs kvcom offline (--no-build-isolation) with nothing but the
interpreter, whatever tools the interpreter's environment lacks.

It makes a pure-Python wheel of the kvcom folder and a source archive, with
the metadata from pyproject.toml's [project] table."""
import base64
import hashlib
import io
import os
import tarfile
import zipfile

try:
    import tomllib
except ImportError:  # before Python 3.11
    tomllib = None

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_PACKAGE = 'kvcom'


def _project():
    if tomllib is None:
        raise RuntimeError('building kvcom needs Python 3.11 or later (tomllib)')
    with open(os.path.join(_ROOT, 'pyproject.toml'), 'rb') as f:
        return tomllib.load(f)['project']


def _metadata(project):
    lines = ['Metadata-Version: 2.1', 'Name: ' + project['name'], 'Version: ' + project['version'],
             'Summary: ' + project.get('description', '')]
    if 'requires-python' in project:
        lines.append('Requires-Python: ' + project['requires-python'])
    lines += ['Classifier: ' + c for c in project.get('classifiers', [])]
    body = ''
    if 'readme' in project:
        lines.append('Description-Content-Type: text/markdown')
        with open(os.path.join(_ROOT, project['readme']), encoding='utf-8') as f:
            body = f.read()
    return '\n'.join(lines) + '\n\n' + body


def _sources():
    """The package's modules, as paths relative to the project folder."""
    folder = os.path.join(_ROOT, _PACKAGE)
    return sorted(os.path.join(_PACKAGE, name) for name in os.listdir(folder) if name.endswith('.py'))


def _dist_name(project):
    return project['name'].replace('-', '_') + '-' + project['version']


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    name = _dist_name(project)
    info = name + '.dist-info'
    files = [(path, open(os.path.join(_ROOT, path), 'rb').read()) for path in _sources()]
    files.append((info + '/METADATA', _metadata(project).encode('utf-8')))
    files.append((info + '/WHEEL', b'Wheel-Version: 1.0\nGenerator: kvcom_backend\n'
                  b'Root-Is-Purelib: true\nTag: py3-none-any\n'))
    record = io.StringIO()
    for path, data in files:
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b'=').decode()
        record.write('%s,sha256=%s,%d\n' % (path, digest, len(data)))
    record.write(info + '/RECORD,,\n')
    files.append((info + '/RECORD', record.getvalue().encode('utf-8')))
    wheel = name + '-py3-none-any.whl'
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel), 'w', zipfile.ZIP_DEFLATED) as z:
        for path, data in files:
            z.writestr(path, data)
    return wheel


def build_sdist(sdist_directory, config_settings=None):
    project = _project()
    name = _dist_name(project)
    paths = ['pyproject.toml', project.get('readme', 'README.md'), 'backend/kvcom_backend.py'] + _sources()
    archive = name + '.tar.gz'
    with tarfile.open(os.path.join(sdist_directory, archive), 'w:gz') as tar:
        for path in paths:
            tar.add(os.path.join(_ROOT, path), arcname=name + '/' + path)
        info = _metadata(project).encode('utf-8')
        entry = tarfile.TarInfo(name + '/PKG-INFO')
        entry.size = len(info)
        tar.addfile(entry, io.BytesIO(info))
    return archive
