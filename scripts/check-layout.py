#!/usr/bin/env python3
"""Checks that the modules keep their order.

The order, the service core and each module's links come from the build's tovix_modules.json
(written at configure time from TOVIX_MODULES in the top CMakeLists.txt). Fails when
  - a file under src/<module> or tests/<module> includes from a module later in the order,
  - a module links a module that is not before it,
  - a core module links Qt Widgets or a module outside the core, directly or through others,
  - a core module's file includes a Qt Widgets header,
  - a listed module builds no target.
"""

import argparse
import json
import os
import re
import sys
from collections import deque

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')
WIDGETS = {'Qt6::Widgets', 'Qt::Widgets'}
APP = 'app'  # the composition root: after every module


class Order:
    def __init__(self, modules):
        self.modules = list(modules)
        self.rank = {m: i for i, m in enumerate(self.modules)}
        self.rank[APP] = len(self.modules)

    def module_of(self, path):
        """The module a path below src/ (or tests/) belongs to, the longest listed prefix first."""
        best = None
        for m in self.modules:
            if (path == m or path.startswith(m + '/')) and (best is None or len(m) > len(best)):
                best = m
        if best is None and path.startswith(APP + '/'):
            best = APP
        return best


def source_files(folder):
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, name)


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def widgets_headers(include_dir):
    if not include_dir or not os.path.isdir(include_dir):
        return set()
    return set(os.listdir(include_dir))


def check_includes(root, order, core, widget_headers):
    problems = []
    for top in ('src', 'tests'):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for path in source_files(base):
            rel = os.path.relpath(path, base).replace(os.sep, '/')
            owner = order.module_of(rel)
            if owner is None:
                if top == 'src':
                    problems.append(f'src/{rel}: belongs to no module listed in TOVIX_MODULES')
                continue  # suites of the whole (integration, smoke) may use anything
            for number, quote, target in includes(path):
                shown = f'{top}/{rel}:{number}'
                used = order.module_of(target)
                if used is not None and order.rank[used] > order.rank[owner]:
                    problems.append(f'{shown}: module {owner} includes "{target}" from {used}, '
                                    f'which comes later in the order')
                if top == 'src' and owner in core and quote == '<':
                    name = target.split('/', 1)
                    if name[0] == 'QtWidgets' or target in widget_headers:
                        problems.append(f'{shown}: core module {owner} includes the widget header <{target}>')
    return problems


def check_links(order, core, targets, links):
    problems = []
    module_target = {}
    for target, module in targets.items():
        module_target.setdefault(module, target)
    for module in order.modules:
        if module not in module_target:
            problems.append(f'module {module} builds no target (tovix_add_module in src/{module}/CMakeLists.txt)')

    for target, module in targets.items():
        if target not in links:
            problems.append(f'{target} ({module}) has no record of its links; configure again')
        for link in links.get(target, []):
            used = targets.get(link)
            if used is not None and order.rank[used] >= order.rank[module]:
                problems.append(f'{target} ({module}) links {link} ({used}), which does not come before it')

    for module in core:
        start = module_target.get(module)
        if start is None:
            continue
        parent = {start: None}
        queue = deque([start])
        while queue:
            current = queue.popleft()
            for link in links.get(current, []):
                if link in parent:
                    continue
                parent[link] = current
                queue.append(link)
        for reached in parent:
            used = targets.get(reached)
            if reached in WIDGETS or (used is not None and used not in core):
                chain = [reached]
                while parent[chain[-1]] is not None:
                    chain.append(parent[chain[-1]])
                what = 'Qt Widgets' if reached in WIDGETS else f'module {used}'
                problems.append(f'core module {module} links {what}: ' + ' -> '.join(reversed(chain)))
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--graph', required=True, help="the build's tovix_modules.json")
    parser.add_argument('--root', required=True, help='the source tree (holding src/ and tests/)')
    args = parser.parse_args(argv)

    with open(args.graph, encoding='utf-8') as f:
        graph = json.load(f)
    order = Order(graph['modules'])
    core = set(graph.get('core', []))
    unknown = core - set(order.modules)
    problems = [f'core module {m} is not in the module list' for m in sorted(unknown)]
    problems += check_links(order, core, graph.get('targets', {}), graph.get('links', {}))
    problems += check_includes(args.root, order, core, widgets_headers(graph.get('widgets_include_dir')))

    for line in problems:
        print(line, file=sys.stderr)
    if problems:
        print(f'{len(problems)} layout problem(s); the order is in TOVIX_MODULES of the top CMakeLists.txt',
              file=sys.stderr)
        return 1
    print(f'layout ok: {len(order.modules)} modules in order')
    return 0


if __name__ == '__main__':
    sys.exit(main())
