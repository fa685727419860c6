#!/usr/bin/env python3
"""Keeps the folders of src/ in layers: a file includes only its own layer and those below, and
no two folders include each other, directly or through others. Prints each fault with the line
that makes it and exits with 1; exits with 0 when there is none.

The layers, lowest first. A folder belongs to the longest entry that names it or a folder above
it. The README's layout table lists the same."""
import collections
import os
import re
import sys

LAYERS = [
    ('platform', ['platform']),
    ('base and plain logic', ['common', 'controls', 'connection', 'menus', 'diagnostics', 'settings',
                              'receive', 'transmit', 'capture', 'charts', 'transfer']),
    ('app-wide stores', ['stores']),
    ('terminal core', ['core']),
    ('terminal window and views', ['terminal']),
    ('feature windows', ['options', 'windows']),
    ('automation and servers', ['automation', 'servers']),
    ('application', ['app', '.']),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
    root = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else root)
    layer_of = {}
    for number, (_, folders) in enumerate(LAYERS):
        for folder in folders:
            layer_of[folder] = number

    def unit(path):
        folder = os.path.dirname(path) or '.'
        while folder not in layer_of:
            if folder in ('', '.'):
                return None
            folder = os.path.dirname(folder) or '.'
        return folder

    files = set()
    for directory, _, names in os.walk(root):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                files.add(os.path.relpath(os.path.join(directory, name), root))

    faults = []
    edges = collections.defaultdict(list)
    for path in sorted(files):
        here = unit(path)
        if here is None:
            faults.append(f'src/{path}: its folder is in no layer')
            continue
        with open(os.path.join(root, path), encoding='utf-8') as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                target = os.path.normpath(os.path.join(os.path.dirname(path), name))
                if target not in files:
                    target = os.path.normpath(name)
                    if target not in files:
                        continue
                there = unit(target)
                if there is None:
                    continue
                # Circles are looked for between folders as they lie on disk, sub-folders too.
                home, away = os.path.dirname(path) or '.', os.path.dirname(target) or '.'
                if home != away and layer_of[there] <= layer_of[here]:
                    edges[home].append((away, f'src/{path}:{number}: includes "{name}"'))
                if layer_of[there] > layer_of[here]:
                    faults.append(f'src/{path}:{number}: {here} ({LAYERS[layer_of[here]][0]}) '
                                  f'includes "{name}" from {there} ({LAYERS[layer_of[there]][0]}), '
                                  'a layer above')

    # Folders of one layer may use each other, but never in a circle. Includes that go up are
    # reported above already, so the circles are looked for among the others.
    graph = {a: {b for b, _ in targets} for a, targets in edges.items()}
    index, low, stack, on_stack, circles = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for next_node in graph.get(node, ()):
            if next_node not in index:
                visit(next_node)
                low[node] = min(low[node], low[next_node])
            elif next_node in on_stack:
                low[node] = min(low[node], index[next_node])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                circles.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    for group in circles:
        faults.append('folders include each other in a circle: ' + ', '.join(group))
        for a in group:
            for b, where in edges[a]:
                if b in group:
                    faults.append('  ' + where)

    for fault in faults:
        print(fault)
    if faults:
        print(f'{sum(1 for f in faults if not f.startswith(" "))} layering fault(s)')
        return 1
    print(f'layers kept: {len(files)} files in {len({os.path.dirname(f) for f in files})} folders')
    return 0


if __name__ == '__main__':
    sys.exit(main())
