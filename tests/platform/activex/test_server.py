"""A Python host of the test server: from registration through events and
saved settings to unregistration, through the registry of its own."""
import datetime
import decimal
import gc
import os
import tempfile
import unittest

import kvcom

SERVER = os.environ['KV_TESTSERVER_LIB']


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.registry = os.path.join(self.dir.name, 'registry.kv')
        os.environ['KV_REGISTRY'] = self.registry
        kvcom.register_server(SERVER)

    def tearDown(self):
        gc.collect()
        kvcom.pump()
        kvcom.unregister_server(SERVER)
        with open(self.registry) as f:
            lines = f.read().split('\n')
        self.assertEqual([line for line in lines[1:] if line], ['K\tHKEY_CLASSES_ROOT'], 'the registry is clean')
        self.dir.cleanup()

    def test_a_host_sets_listens_saves_and_restores(self):
        control = kvcom.Dispatch('kvTestServer.kvTestControl')
        values = {'Count': 12, 'Caption': 'Gr\u00fc\u00dfe \U0001F600', 'Ratio': 2.5, 'Active': False,
                  'When': datetime.datetime(2024, 2, 29, 6, 30), 'Price': decimal.Decimal('12.3456'),
                  'Tone': 2, 'Small': -7, 'Color': 0x123456, 'Tag': 'tagged'}
        for name, value in values.items():
            setattr(control, name, value)
        for name, value in values.items():
            self.assertEqual(getattr(control, name), value, name)

        class Handler:
            def __init__(self):
                self.seen = []

            def OnChange(self, value):
                self.seen.append(('change', value))
                if value < 0:
                    raise ValueError('negative values are not welcome')

            def OnAsk(self, question, answer, note):
                self.seen.append(('ask', question, answer.value, note.value))
                answer.value = False
                note.value = note.value + ' (seen)'

            def OnItem(self, item):
                self.seen.append(('item', item.Value))

        handler = Handler()
        with kvcom.connect(control, handler):
            control.FireChange(3)
            note = kvcom.Ref('draft')
            self.assertIs(control.Ask('Go?', note), False)
            self.assertEqual(note.value, 'draft (seen)')
            control.FireItem(11)
            with self.assertRaises(kvcom.ComError) as caught:
                control.FireChange(-1)
            self.assertEqual(caught.exception.message, 'negative values are not welcome')
        control.FireChange(99)  # nobody listens any more
        self.assertEqual(handler.seen, [('change', 3), ('ask', 'Go?', True, 'draft'), ('item', 11),
                                        ('change', -1)])

        saved = kvcom.save(control)
        copy = kvcom.Dispatch('kvTestServer.kvTestControl')
        kvcom.load(copy, saved)
        for name in values:
            if name != 'Tag':  # a variant is not a published property
                self.assertEqual(getattr(copy, name), getattr(control, name), name)
        with self.assertRaises(kvcom.ComError):
            kvcom.load(copy, saved[:-1])
        self.assertEqual(copy.Caption, values['Caption'], 'a refused stream changes nothing')

        bag = kvcom.save_bag(control)
        third = kvcom.Dispatch('kvTestServer.kvTestControl')
        kvcom.load_bag(third, bag)
        for name in values:
            self.assertEqual(getattr(third, name), getattr(control, name), name)

        control.AsyncRelease = True
        for obj in (control, copy, third):
            obj.release()
        del control, copy, third
        kvcom.pump()

    def test_a_plain_object_and_bad_names(self):
        plain = kvcom.Dispatch('kvTestServer.kvTestPlain')
        plain.Name = 'Ada'
        self.assertEqual(plain.Name, 'Ada')
        self.assertEqual(plain.Add(40, 2), 42)
        with self.assertRaises(kvcom.ComError) as caught:
            plain.Fail('no luck')
        self.assertEqual(str(caught.exception), 'no luck')
        plain.release()
        with self.assertRaises(kvcom.ComError):
            kvcom.Dispatch('kvTestServer.NoSuchClass')
        with self.assertRaises(kvcom.ComError):
            kvcom.Dispatch('kvTestServer.kvTestItem')


if __name__ == '__main__':
    unittest.main()
