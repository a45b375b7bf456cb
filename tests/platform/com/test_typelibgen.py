"""The type-library generator refuses descriptions it cannot turn into
sound tables, naming the line."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.environ['KV_TYPELIB_GENERATOR']

HEAD = '''library L
    uuid 11111111-1111-1111-1111-111111111111
    version 1.0

interface IA : IDispatch
    uuid 22222222-2222-2222-2222-222222222222
    dual
'''


def generate(text):
    with tempfile.TemporaryDirectory() as out:
        path = os.path.join(out, 'L.tlx')
        with open(path, 'w') as f:
            f.write(text)
        run = subprocess.run([sys.executable, GENERATOR, path, out, 'L'], capture_output=True, text=True)
        produced = sorted(os.listdir(os.path.join(out, 'typelib'))) if run.returncode == 0 else []
        return run.returncode, run.stderr, produced


class GeneratorTest(unittest.TestCase):
    def test_writes_the_four_outputs(self):
        code, err, produced = generate(HEAD + '    [1] method M([in] I4 a, [in, opt] BSTR b = "x") : I4\n'
                                              '    [2] method SetTop([in] IDispatch Value)\n')
        self.assertEqual(code, 0, err)
        self.assertEqual(produced, ['L.cpp', 'L.h', 'L.tlb', 'L_typelib.py'])

    def test_refuses_unsound_descriptions(self):
        cases = [
            ('    [1] method M()\n    [1] method N()\n', 'line 9: dispatch id 1 of N repeats M'),
            ('    [1] method M([in] Thing a)\n', 'line 8: unknown type Thing'),
            ('    method M()\n', 'line 8: M needs a dispatch id'),
            ('    [1] property P : I4\n', 'line 8: property P needs get, put or putref'),
            ('    [1] method M([in, opt] I4 a, [in] I4 b)\n', 'line 8: a required parameter follows'),
            ('    [1] method M([in] ptr p)\n', 'line 8: ptr is not an automation type'),
            ('    [1] method M([in] I4 a = x)\n', 'line 8: default of a must be'),
            ('    [1] method M("doc\n', 'line 8'),
            ('\ninterface IB : IMissing\n    uuid 33333333-3333-3333-3333-333333333333\n', 'unknown base IMissing'),
            ('\nenum E\n    uuid 22222222-2222-2222-2222-222222222222\n', 'uuid of E repeats'),
            ('\nenum E\n    a = b\n', 'line 10: enumeration value'),
            ('    [1] method Release()\n', 'line 8: Release cannot be a member name'),
            ('    [1] method M([in] I4 this)\n', 'line 8: this cannot be a parameter name'),
            ('    [1] property P([in] I4 Value) : I4 get put\n', 'line 8: Value cannot be a parameter name'),
            ('    [1] method M([in] I4 a, [in] R8 a)\n', 'line 8: two parameters of M share a name'),
            ('    [1] method M([in] I4 Result) : I4\n', 'line 8: Result cannot be a parameter name'),
            ('    [1] method M()\n    [2] property M : I4 get\n', 'line 9: M already has another dispatch id'),
            ('\ndispinterface IE\n    uuid 33333333-3333-3333-3333-333333333333\n    [1] method OnX() : I4\n',
             'event OnX must be a method without a result'),
        ]
        for tail, message in cases:
            code, err, _ = generate(HEAD + tail)
            self.assertEqual(code, 1, tail)
            self.assertIn(message, err, tail)


if __name__ == '__main__':
    unittest.main()
