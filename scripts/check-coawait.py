#!/usr/bin/env python3
"""Keeps out of every statement that awaits (co_await) the constructs GCC 12 compiles wrongly
there: a conditional operator (?:), a lambda, a short-circuit && or || (and / or too), a braced
temporary or initialiser (`Pair p{co_await f(), name};`, `co_return Result{co_await f(), x};`),
and an await inside the condition of if, while, for or switch, also of one nested in an unbraced
if, for or while. With them GCC 12.2 destroys temporaries twice (a double free), takes the wrong
branch after the await, or stops with an internal compiler error. Name the value before the
statement that awaits instead:

    const QString name = empty ? file.name() : given;   // then
    co_return co_await giveUp(name);

Checks every C++ file that the build compiles (src, tests, bench, fuzz), or the files given.
Prints each fault with its place and exits with 1; exits with 0 when there is none. With
--self-test it checks itself on the statements below instead.

It reads the text as written: what a macro expands to, a default argument of the function
awaited, and a conversion that the compiler adds (a temporary made for a reference parameter)
stay unseen."""
import os
import re
import sys

FOLDERS = ['src', 'tests', 'bench', 'fuzz']
AWAIT = re.compile(r'\bco_await\b')
CONDITION = re.compile(r'^\s*(?:(?:else|do)\s+)?(if|while|for|switch)\s*(?:constexpr\s*)?\(')
# A case label before the statement it marks.
LABEL = re.compile(r'^\s*(?:case\s+(?:[^:]|::)+?|default)\s*:(?!:)')
# A [ that opens a lambda: not a subscript, which follows a name, a closing bracket or a literal.
LAMBDA = re.compile(r'(?:^|[^\w\])\s])\s*\[[^\[\]]*\]\s*(?:\(|\{|mutable\b|->)')
SHORT_CIRCUIT = re.compile(r'&&|\|\||\band\b|\bor\b')
# A trailing return type: what stands before the body of a function or lambda.
TRAILING_TYPE = r'->\s*[\w:]+(?:\s*<[^(){};]*>)?\s*[*&]*'
# What stands before a lambda's body inside an expression; any other { there opens a braced list.
LAMBDA_BODY = re.compile(r'(?:[\])]|\bmutable|\bnoexcept|' + TRAILING_TYPE + r')\s*$')
# What stands before a block among statements: a function's head, a control statement, a label,
# a class or namespace, a constructor's initialisers.
BLOCK_HEAD = re.compile(r'(?:^|[\])}:"&]|\b(?:else|do|try|const|noexcept|override|final|mutable|'
                        r'volatile|forever|Q_FOREVER)|' + TRAILING_TYPE + r')\s*$')
CLASS_HEAD = re.compile(r'\b(?:class|struct|union|enum|namespace)\b[^=()]*$')
# What stands before a braced initialiser among statements: a name, a type, =, return.
LIST_HEAD = re.compile(r'[\w>=]\s*$')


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
    def __init__(self, kind):
        # 'file'; 'body': a lambda's body written inside an expression; 'list': a braced list
        # (a temporary or an initialiser), whose awaits belong to the statement around it.
        self.kind = kind
        self.depth = 0      # parentheses and brackets open
        self.blocks = 0     # plain blocks open
        self.text = []

    def head(self, last=None):
        """The statement's text so far, or its last characters."""
        return ''.join(ch for ch, _ in self.text[-last if last else 0:])


def opens_list(frame):
    """Whether a { in the frame opens a braced list, not a block or a lambda's body."""
    head = frame.head(200)  # enough for what stands before a brace
    if frame.depth > 0 or frame.kind == 'list':
        return not LAMBDA_BODY.search(head)
    if head.rstrip().endswith('='):
        return True
    return not BLOCK_HEAD.search(head) and not CLASS_HEAD.search(head) and bool(
        LIST_HEAD.search(head))


def statements(code):
    """(whether inside a braced list, text, offset of each character) of each statement: the text between ; { } outside
    parentheses and brackets, so that a condition and a call's arguments stay one statement. A
    lambda's body or a braced list inside a statement shows as {} there, its statements apart;
    a braced list that awaits shows as {co_await}, as its awaits are the statement's."""
    frames = [Frame('file')]
    found = []

    def close(frame):
        found.append((frame.kind == 'list', frame.head(), [at for _, at in frame.text]))
        frame.text = []

    for i, c in enumerate(code):
        frame = frames[-1]
        if c == '{' and opens_list(frame):
            frame.text.append(('{', i))
            frames.append(Frame('list'))
        elif c == '{' and (frame.depth > 0 or frame.kind == 'list'):
            frame.text.append(('{', i))
            frames.append(Frame('body'))
        elif c == '}' and frame.depth == 0 and frame.kind != 'file' and frame.blocks == 0:
            text = frame.head()
            awaits = AWAIT.search(text) if frame.kind == 'list' else None
            at = frame.text[awaits.start()][1] if awaits else i
            close(frame)
            frames.pop()
            if awaits:
                frames[-1].text.extend((ch, at) for ch in 'co_await')
            frames[-1].text.append(('}', i))
        elif c in '([':
            frame.depth += 1
            frame.text.append((c, i))
        elif c in ')]':
            frame.depth = max(0, frame.depth - 1)
            frame.text.append((c, i))
        elif c in ';{}' and frame.depth == 0:
            if c == ';':
                # A braced list holds no statement: these braces were blocks after all (a
                # function's body after a macro).
                for outer in reversed(frames):
                    if outer.kind != 'list':
                        break
                    outer.kind = 'body'
            frame.blocks += {'{': 1, '}': -1}.get(c, 0)
            frame.blocks = max(0, frame.blocks)
            close(frame)
        else:
            frame.text.append((c, i))
    for frame in frames:
        close(frame)
    return found


def faults(statement, in_list=False):
    # The conditions of an if, for or while, and of those nested in it unbraced, are each
    # evaluated before any await of the statement they guard.
    while True:
        statement = LABEL.sub('', statement, count=1)
        condition = CONDITION.match(statement)
        if not condition:
            break
        depth = 0
        for end in range(condition.end() - 1, len(statement)):
            depth += {'(': 1, ')': -1}.get(statement[end], 0)
            if depth == 0:
                break
        if AWAIT.search(statement[condition.end():end]):
            return ['an await in the condition of ' + condition.group(1)]
        statement = statement[end + 1:]
    found = []
    if '?' in statement:
        found.append('a conditional operator')
    if LAMBDA.search(statement):
        found.append('a lambda')
    elif '{' in statement and not in_list:  # the statement around the list says so
        found.append('a braced temporary or initialiser')
    if SHORT_CIRCUIT.search(statement):
        found.append('a short-circuit && or ||')
    return found


def check(path, root):
    name = os.path.relpath(path, root) if path.startswith(root + os.sep) else path
    with open(path, encoding='utf-8', errors='replace') as file:
        code = blank_literals(file.read())
    problems = []
    for in_list, text, places in statements(code):
        awaits = AWAIT.search(text)
        if not awaits:
            continue
        line = code.count('\n', 0, places[awaits.start()]) + 1
        for fault in faults(text, in_list):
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
    # The alternative tokens.
    ('const bool go = ready and co_await confirm();', 1),
    ('co_return co_await sent() or retried;', 1),
    ('if (a and b) co_await f(x); const bool go = ready or done; co_await standard(operand);', 0),
    # An await in the condition of an if nested in an unbraced if, for or while, or after a label.
    ('if (ready) if (co_await confirm()) co_return 1;', 1),
    ('for (const QString &f : files) if (co_await send(f)) ++sent; else break;', 1),
    ('while (more) if (co_await next()) ++n;', 1),
    ('switch (k) { case Kind::A: if (co_await ready()) co_return 1; }', 1),
    ('if (ready) if (done && sent) co_await f(x);', 0),
    ('for (const QString &f : files) { const bool ok = co_await send(f); if (ok) ++n; }', 0),
    # A braced initialiser or temporary that holds an await.
    ('const Pair p{co_await f(), QString(name)};', 1),
    ('co_return Result{co_await f(), QString(name)};', 1),
    ('const Pair p = {co_await f(), name}; co_return {co_await f(), name};', 2),
    ('take(Pair{Inner{co_await f()}, name});', 1),
    ('const int got = co_await f(); const Pair p{got, QString(name)}; co_return Result{got, p};', 0),
    ('Task<> Foo::run() const { co_await f(x); } namespace { struct S : B<C> { int n{1}; }; }', 0),
    ('Foo::Foo() : a{1}, b{2} { co_await f(); } auto l = [this]() -> Task<> { co_await g(); };', 0),
    ('const Row rows[] = {{"a", [](T &t) -> Task<> { co_await t.f(); }}};', 0),
    ('const Row rows[] = {{"a", [](T &t) -> Task<int> { co_return R{co_await t.f()}.n; }}};', 1),
]


def self_test():
    failures = 0
    for statement, expected in SELF_TEST:
        code = blank_literals(statement)
        found = [fault for in_list, text, _ in statements(code) if AWAIT.search(text)
                 for fault in faults(text, in_list)]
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
