#!/usr/bin/env python3
"""The layout check fails on each kind of planted violation, and passes the tree it was planted in."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.environ.get('TOVIX_LAYOUT_CHECK', os.path.join(HERE, '..', '..', 'scripts', 'check-layout.py'))
REAL_GRAPH = os.environ.get('TOVIX_MODULE_GRAPH')

# low and mid are the core; app/shell sits below the composition root src/app.
GRAPH = {
    'modules': ['low', 'mid', 'high', 'app/shell'],
    'core': ['low', 'mid'],
    'targets': {'tovix_low': 'low', 'tovix_mid': 'mid', 'tovix_high': 'high', 'tovix_shell': 'app/shell'},
    'links': {
        'tovix_low': ['Qt6::Core'],
        'tovix_mid': ['tovix_low', 'Qt6::Gui'],
        'tovix_high': ['tovix_mid', 'Qt6::Widgets'],
        'tovix_shell': ['tovix_high'],
        'Qt6::Core': [],
        'Qt6::Gui': ['Qt6::Core'],
        'Qt6::Widgets': ['Qt6::Gui'],
    },
}

TREE = {
    'src/low/Low.h': '#pragma once\n#include <QString>\n',
    'src/mid/Mid.h': '#pragma once\n#include "low/Low.h"\n',
    'src/mid/Mid.cpp': '#include "mid/Mid.h"\n#include <QImage>\n',
    'src/high/High.cpp': '#include "mid/Mid.h"\n#include <QComboBox>\n',
    'src/app/shell/Shell.h': '#include "high/High.h"\n',
    'src/app/main.cpp': '#include "app/shell/Shell.h"\n#include "app/Root.h"\n',
    'tests/mid/tst_Mid.cpp': '#include "mid/Mid.h"\n#include "ScriptedHttpServer.h"\n',
    'tests/integration/tst_All.cpp': '#include "app/shell/Shell.h"\n',
}


class LayoutCheck(unittest.TestCase):
    def run_check(self, graph=None, plant=None, tree=None):
        with tempfile.TemporaryDirectory() as root:
            files = dict(TREE if tree is None else tree)
            files.update(plant or {})
            for rel, text in files.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)
            widgets = os.path.join(root, 'QtWidgets')
            os.makedirs(widgets)
            for name in ('QComboBox', 'QWidget', 'qwidget.h'):
                open(os.path.join(widgets, name), 'w').close()
            if isinstance(graph, str):
                graph_path = graph
            else:
                graph = json.loads(json.dumps(graph or GRAPH))
                graph['widgets_include_dir'] = widgets
                graph_path = os.path.join(root, 'graph.json')
                with open(graph_path, 'w', encoding='utf-8') as f:
                    json.dump(graph, f)
            done = subprocess.run([sys.executable, CHECK, '--graph', graph_path, '--root', root],
                                  capture_output=True, text=True)
            return done.returncode, done.stderr

    def assertFails(self, needle, **kwargs):
        code, err = self.run_check(**kwargs)
        self.assertEqual(code, 1, err)
        self.assertIn(needle, err)

    def test_clean_tree_passes(self):
        code, err = self.run_check()
        self.assertEqual(code, 0, err)

    def test_upward_includes_fail(self):
        cases = {
            'core file includes a later module': (
                {'src/low/Planted.cpp': '#include "low/Low.h"\n#include "high/High.h"\n'},
                'src/low/Planted.cpp:2: module low includes "high/High.h" from high'),
            'header includes the app shell': (
                {'src/high/High.h': '  #  include "app/shell/Shell.h"\n'},
                'src/high/High.h:1: module high includes "app/shell/Shell.h" from app/shell'),
            'module includes the composition root': (
                {'src/app/shell/Planted.cpp': '#include "app/Root.h"\n'},
                'module app/shell includes "app/Root.h" from app'),
            'suite includes above its module': (
                {'tests/low/tst_Low.cpp': '#include "mid/Mid.h"\n'},
                'tests/low/tst_Low.cpp:1: module low includes "mid/Mid.h" from mid'),
            'core file includes a widget header': (
                {'src/mid/Planted.cpp': '#include <QWidget>\n'},
                'core module mid includes the widget header <QWidget>'),
            'core file includes the widgets folder': (
                {'src/low/Planted.cpp': '#include <QtWidgets/QLabel>\n'},
                'core module low includes the widget header <QtWidgets/QLabel>'),
            'file outside every module': (
                {'src/stray/Stray.cpp': '\n'},
                'src/stray/Stray.cpp: belongs to no module'),
        }
        for name, (plant, needle) in cases.items():
            with self.subTest(name):
                self.assertFails(needle, plant=plant)

    def test_bad_links_fail(self):
        def graph_with(**links):
            graph = json.loads(json.dumps(GRAPH))
            graph['links'].update(links)
            return graph

        cases = {
            'module links a later module': (
                graph_with(tovix_mid=['tovix_low', 'tovix_high']),
                'tovix_mid (mid) links tovix_high (high), which does not come before it'),
            'module links itself': (
                graph_with(tovix_low=['tovix_low']),
                'tovix_low (low) links tovix_low (low)'),
            'core links widgets through a package': (
                graph_with(tovix_low=['Qt6::Core', 'Helper::Lib'], **{'Helper::Lib': ['Qt::Widgets']}),
                'core module low links Qt Widgets: tovix_low -> Helper::Lib -> Qt::Widgets'),
            'core links widgets directly': (
                graph_with(tovix_mid=['tovix_low', 'Qt6::Widgets']),
                'core module mid links Qt Widgets: tovix_mid -> Qt6::Widgets'),
        }
        for name, (graph, needle) in cases.items():
            with self.subTest(name):
                self.assertFails(needle, graph=graph)

    def test_nested_lower_module_is_its_own(self):
        # outer/inner is listed before outer: its files are inner's, and outer may use them.
        graph = json.loads(json.dumps(GRAPH))
        graph['modules'] = ['low', 'outer/inner', 'mid', 'outer', 'high', 'app/shell']
        graph['core'] = ['low', 'outer/inner', 'mid']
        graph['targets'].update({'tovix_inner': 'outer/inner', 'tovix_outer': 'outer'})
        graph['links'].update({'tovix_inner': ['tovix_low'], 'tovix_outer': ['tovix_mid', 'tovix_inner']})
        tree = dict(TREE)
        tree.update({
            'src/outer/inner/Inner.h': '#pragma once\n#include "low/Low.h"\n',
            'src/outer/Outer.cpp': '#include "outer/inner/Inner.h"\n#include "mid/Mid.h"\n',
        })
        code, err = self.run_check(graph=graph, tree=tree)
        self.assertEqual(code, 0, err)
        cases = {
            'inner includes its outer folder': (
                {'src/outer/inner/Planted.cpp': '#include "outer/Outer.h"\n'},
                'src/outer/inner/Planted.cpp:1: module outer/inner includes "outer/Outer.h" from outer'),
            'inner includes a module between them': (
                {'src/outer/inner/Planted.cpp': '#include "mid/Mid.h"\n'},
                'module outer/inner includes "mid/Mid.h" from mid'),
            'core inner includes a widget header': (
                {'src/outer/inner/Planted.cpp': '#include <QWidget>\n'},
                'core module outer/inner includes the widget header <QWidget>'),
        }
        for name, (plant, needle) in cases.items():
            with self.subTest(name):
                self.assertFails(needle, graph=graph, tree={**tree, **plant})

    def test_missing_target_fails(self):
        graph = json.loads(json.dumps(GRAPH))
        del graph['targets']['tovix_high']
        self.assertFails('module high builds no target', graph=graph)

    @unittest.skipUnless(REAL_GRAPH and os.path.exists(REAL_GRAPH or ''), 'needs the build graph')
    def test_planted_include_against_the_real_order(self):
        fine = {'src/VelnoriaAPI/Fine.cpp': '#include "NetworkKit/RequestProvider.h"\n#include "AppBasic/KitToast.h"\n'}
        code, err = self.run_check(graph=REAL_GRAPH, tree=fine)
        self.assertEqual(code, 0, err)
        planted = {'src/VelnoriaAPI/Planted.cpp': '#include "overlay/ContainerManager.h"\n'}
        self.assertFails('module VelnoriaAPI includes "overlay/ContainerManager.h" from overlay',
                         graph=REAL_GRAPH, tree={**fine, **planted})


if __name__ == '__main__':
    unittest.main(verbosity=2)
