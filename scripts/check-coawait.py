#!/usr/bin/env python3
"""Keeps out of every statement that awaits (co_await) the constructs GCC 12 compiles wrongly
there: a conditional operator (?:), a lambda, a short-circuit && or ||, a braced temporary, and
an await inside the condition of if, while, for or switch. With them GCC 12.2 destroys
temporaries twice (a double free), or takes the wrong branch after the await. Name the value
before the statement that awaits instead:

    const QString name = empty ? file.name() : given;   // then
    co_return co_await giveUp(name);

Checks every C++ file that the build compiles (src, tests, bench, fuzz), or the files given.
Prints each fault with its place and exits with 1; exits with 0 when there is none. With
--self-test it checks itself on the statements below instead."""
import os
import re
import sys

FOLDERS = ['src', 'tests', 'bench', 'fuzz']
AWAIT = re.compile(r'\bco_await\b')
CONDITION = re.compile(r'^\s*(?:else\s+)?(if|while|for|switch)\s*(?:constexpr\s*)?\(')
# A [ that opens a lambda: not a subscript, which follows a name, a closing bracket or a literal.
LAMBDA = re.compile(r'(?:^|[^\w\])\s])\s*\[[^\[\]]*\]\s*(?:\(|\{|mutable\b|->)')


def blank_literals(text):
    """The text with comments, string and character literals blanked; line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(' ' * (end - i))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_end = text.find('(', i)
            delimiter = text[i + 2:open_end]
            end = text.find(')' + delimiter + '"', open_end)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:end]))
            i = end
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and j - i > 3:
                out.append(c)
                i += 1
                continue
            out.append(c + ' ' * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


class Frame:
    def __init__(self, start, braced):
        self.start = start    # where its current statement begins
        self.braced = braced  # the body of a lambda or a braced list written inside an expression
        self.depth = 0        # parentheses and brackets open
        self.blocks = 0       # plain blocks open
        self.text = []


def statements(code):
    """(offset of each character, text) of each statement: the text between ; { } outside
    parentheses and brackets, so that a condition and a call's arguments stay one statement. A
    lambda's body or a braced list inside an expression shows as {} there, its statements apart."""
    frames = [Frame(0, False)]
    found = []

    def close(frame, end):
        found.append((frame.start, ''.join(ch for ch, _ in frame.text), [at for _, at in frame.text]))
        frame.text = []
        frame.start = end + 1

    for i, c in enumerate(code):
        frame = frames[-1]
        if c == '{' and frame.depth > 0:
            frame.text.append(('{', i))
            frames.append(Frame(i + 1, True))
        elif c == '}' and frame.depth == 0 and frame.braced and frame.blocks == 0:
            close(frame, i)
            frames.pop()
            frames[-1].text.append(('}', i))
        elif c in '([':
            frame.depth += 1
            frame.text.append((c, i))
        elif c in ')]':
            frame.depth = max(0, frame.depth - 1)
            frame.text.append((c, i))
        elif c in ';{}' and frame.depth == 0:
            frame.blocks += {'{': 1, '}': -1}.get(c, 0)
            frame.blocks = max(0, frame.blocks)
            close(frame, i)
        else:
            frame.text.append((c, i))
    for frame in frames:
        close(frame, len(code))
    return found


def faults(statement):
    condition = CONDITION.match(statement)
    if condition:
        depth = 0
        for end in range(condition.end() - 1, len(statement)):
            depth += {'(': 1, ')': -1}.get(statement[end], 0)
            if depth == 0:
                break
        if AWAIT.search(statement[condition.end():end]):
            return ['an await in the condition of ' + condition.group(1)]
        # The condition itself is evaluated before any await of the statement it guards.
        statement = statement[end + 1:]
    found = []
    if '?' in statement:
        found.append('a conditional operator')
    if LAMBDA.search(statement):
        found.append('a lambda')
    elif '{' in statement:
        found.append('a braced temporary')
    if '&&' in statement or '||' in statement:
        found.append('a short-circuit && or ||')
    return found


def check(path, root):
    name = os.path.relpath(path, root) if path.startswith(root + os.sep) else path
    with open(path, encoding='utf-8', errors='replace') as file:
        code = blank_literals(file.read())
    problems = []
    for _, text, places in statements(code):
        awaits = AWAIT.search(text)
        if not awaits:
            continue
        line = code.count('\n', 0, places[awaits.start()]) + 1
        for fault in faults(text):
            problems.append('%s:%d: a statement that awaits holds %s' % (name, line, fault))
    return problems


# (statement, faults found): what the check must find, and what it must let pass.
SELF_TEST = [
    ('co_return co_await giveUp(arg(empty ? file.name() : name, err));', 1),
    ('co_await run(t, program, [this] { return cancel; });', 1),
    ('const bool clear = none || co_await drop();', 1),
    ('co_return co_await take(Pair{Str(a), Str(b)}.first);', 1),
    ('if (co_await ready()) co_return 1;', 1),
    ('while (co_await next(folder, &n)) { ++n; }', 1),
    ('if (const auto r = co_await step(); r) co_return *r;', 1),
    ('x = flag ? co_await a() : co_await b();', 1),
    ('const QByteArray burst = co_await take(QByteArray(1, c) + rest);', 0),
    ('if (a && b) co_await f(x);', 0),
    ('const auto cancelled = [this] { return flag; }; co_await run(cancelled);', 0),
    ('thread.setRun([&](T &t) -> Task<> { co_await t.sleep(5); done = a && b; });', 0),
    ('co_await putc("?" "&&" /* a ? b */);', 0),
    ('const int n = v[i] ? 1 : 2; co_await f(v[i]);', 0),
]


def self_test():
    failures = 0
    for statement, expected in SELF_TEST:
        code = blank_literals(statement)
        found = [fault for _, text, _ in statements(code) if AWAIT.search(text)
                 for fault in faults(text)]
        if len(found) != expected:
            failures += 1
            print('self-test: %d faults, not %d, in: %s %s' % (len(found), expected, statement,
                                                               found))
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    paths = sys.argv[1:]
    if not paths:
        for folder in FOLDERS:
            for directory, _, names in os.walk(os.path.join(root, folder)):
                paths += [os.path.join(directory, name) for name in sorted(names)
                          if name.endswith(('.cpp', '.h'))]
    problems = [problem for path in sorted(paths) for problem in check(os.path.abspath(path), root)]
    for problem in problems:
        print(problem)
    if problems:
        print('GCC 12 compiles these wrongly in a coroutine: name the value before the statement '
              'that awaits (scripts/check-coawait.py says why)')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
