"""The Python client against the test object, loaded with ctypes."""
import ctypes
import datetime
import decimal
import gc
import os
import unittest

import kvcom

LIB = ctypes.CDLL(os.environ['KV_COMTEST_LIB'])
LIB.kvTestCreateObject.restype = ctypes.c_void_p
LIB.kvTestCreateOther.restype = ctypes.c_void_p
RUNTIME = kvcom.Runtime(LIB)
TYPELIB = kvcom.load_typelib(os.path.join(os.environ['KV_TYPELIB_DIR'], 'TestLib_typelib.py'))


def new_object():
    return kvcom.Dispatch(RUNTIME, LIB.kvTestCreateObject())


class ClientTest(unittest.TestCase):
    def setUp(self):
        self.live_before = LIB.kvTestLiveObjects()
        self.obj = new_object()

    def tearDown(self):
        self.obj.put('Peer', None)
        self.obj.release()
        gc.collect()
        self.assertEqual(LIB.kvTestLiveObjects(), self.live_before, 'every reference was given back')

    def test_calls_every_argument_kind(self):
        o = self.obj
        self.assertEqual(o.call('Add', 2, 3), 5)
        self.assertEqual(o.call('add', '2', 3.6), 6)
        self.assertEqual(o.call('Scale', 1.5, 2), 3.0)
        self.assertEqual(o.call('NextDay', datetime.datetime(2023, 3, 15, 18, 0)),
                         datetime.datetime(2023, 3, 16, 18, 0))
        self.assertIs(o.call('Negate', False), True)
        self.assertIs(o.call('Negate', 5), False)
        self.assertEqual(o.call('Greet', 'J\u00fcrgen\U0001F600'), 'Hi J\u00fcrgen\U0001F600 (8)')
        same = o.call('Identity', o)
        self.assertTrue(same.same_object(o))
        self.assertIsNone(o.call('Identity', None))
        self.assertEqual(o.call('Describe', 5), 'I4:5')
        self.assertEqual(o.call('Describe', 'x'), 'String:x')
        self.assertEqual(o.call('Describe', kvcom.NULL), 'Null')
        self.assertEqual(o.call('Describe', decimal.Decimal('1.5')), 'Other:1.5')

    def test_optional_named_and_by_reference_arguments(self):
        o = self.obj
        self.assertEqual(o.call('Sum', 1), 11)
        self.assertEqual(o.call('Sum', 1, 2, 3), 6)
        self.assertEqual(o.call('Sum', 1, kvcom.MISSING, 3), 14)
        self.assertEqual(o.call('Sum', 1, c=5), 16)
        self.assertEqual(o.call('Greeting'), 'Hello, world')
        whole, fraction = kvcom.Ref(), kvcom.Ref()
        self.assertIsNone(o.call('Split', 2.75, whole, fraction))
        self.assertEqual((whole.value, fraction.value), (2, 0.75))
        a, b = kvcom.Ref(5), kvcom.Ref('\u20ac')
        o.call('Swap', a, b)
        self.assertEqual((a.value, b.value), (6, '\u20ac!'))
        v = kvcom.Ref(41)
        o.call('Echo', v)
        self.assertEqual(v.value, 'echo:41')

    def test_properties_by_name_and_by_attribute(self):
        o = self.obj
        o.put('Count', 4)
        self.assertEqual(o.get('count'), 4)
        o.Count = 9
        self.assertEqual(o.Count, 9)
        o.put('Item', 'two', 2)
        self.assertEqual(o.get('Item', 2), 'two')
        o.Item[3] = 'three'
        self.assertEqual(o.Item[3], 'three')
        self.assertEqual(o.Add(20, 22), 42)
        o.Shade = TYPELIB.ENUMS['TestShade']['tsDark']
        self.assertEqual(o.Shade, 1)
        peer = new_object()
        peer.Count = 3
        o.Peer = peer
        self.assertTrue(o.Peer.same_object(peer))
        self.assertEqual(o.PeerCount(peer), 3)
        peer.release()

    def test_automation_errors_carry_the_message(self):
        o = self.obj
        with self.assertRaises(kvcom.ComError) as caught:
            o.call('Fail', 'Incorrect intervall')
        self.assertEqual(str(caught.exception), 'Incorrect intervall')
        self.assertEqual(caught.exception.source, 'TestLib.TestObject')
        with self.assertRaises(kvcom.ComError) as caught:
            o.call('Fail', 'Stra\u00dfe \U0001F600')
        self.assertEqual(caught.exception.message, 'Stra\u00dfe \U0001F600')
        with self.assertRaises(kvcom.ComError) as caught:
            o.get('Item', 9)
        self.assertEqual(caught.exception.message, 'List index out of bounds (9)')

    def test_bad_calls_give_the_automation_code(self):
        o = self.obj
        other = kvcom.Dispatch(RUNTIME, LIB.kvTestCreateOther())
        cases = [
            (lambda: o.call('NoSuchMember'), -2147352570),
            (lambda: o.call('Add', 1), -2147352562),
            (lambda: o.call('Add', 'abc', 1), -2147352571),
            (lambda: o.call('Add', 1e10, 1), -2147352566),
            (lambda: o.call('PeerCount', other), -2147352571),
            (lambda: o.invoke(4242, 1), -2147352573),
        ]
        for call, code in cases:
            with self.assertRaises(kvcom.ComError) as caught:
                call()
            self.assertEqual(caught.exception.hresult, code)
        with self.assertRaises(kvcom.ComError):
            o.NoSuchMember
        with self.assertRaises(TypeError):
            o.call('Describe', object())
        other.release()

    def test_type_information_lists_the_members(self):
        members = self.obj.members()
        by_name = {}
        for dispid, name, kind, params in members:
            by_name.setdefault(name, []).append((dispid, kind, params))
        self.assertEqual(by_name['Add'], [(2, 1, 2)])
        self.assertEqual(sorted(by_name['Item']), [(12, 2, 1), (12, 4, 2)])
        self.assertEqual(by_name['Twice'], [(100, 1, 1)])
        self.assertEqual(self.obj.interface_id(), '{C78C14C7-FBD8-4330-9184-E6EAD68B1AA4}')
        self.assertIn(self.obj.interface_id(), TYPELIB.INTERFACES)


class DateTest(unittest.TestCase):
    def test_dates_follow_the_day_count_convention(self):
        cases = [
            (datetime.datetime(1899, 12, 30), 0.0),
            (datetime.datetime(2023, 3, 15, 18, 0), 45000.75),
            (datetime.datetime(1899, 12, 29, 6, 0), -1.25),
        ]
        for moment, value in cases:
            self.assertAlmostEqual(kvcom.date_to_ole(moment), value)
            self.assertEqual(kvcom.date_from_ole(value), moment)


if __name__ == '__main__':
    unittest.main()
