#!/usr/bin/env python3
"""Puts each test folder's files into unity batches whose files do not clash.

A unity build compiles a folder's files in batches, each batch one translation
unit that includes its files one after the other. A name a file declares at
namespace scope (in an anonymous namespace, static, a constant, a function, a
type, an unscoped enumerator), a macro it defines or a using-directive it
writes at namespace scope is then seen by the files after it: the two files'
names clash or, worse, an overload of one quietly becomes the better match of
a call in the other. Two files clash when one declares a name that the other
names, or that a project header names which only the other includes, or when
their namespace-scope using-directives differ. The check is textual and
conservative: it may keep apart two files that would compile the same
together, never the other way round for the declarations it reads.

    scripts/unity-clashes.py [-v] tests/FOLDER... > cmake/unity_test_groups.cmake

writes each folder's batches of at most eight files (first fit, in name
order) as the CMake list VARNOK_UNITY_TEST_GROUPS ("file=group"); a file
that clashes with every batch is in none and compiles alone. -v tells on
standard error why each two files are kept apart.

    scripts/unity-clashes.py --check-skip [-v] [--root DIR]

checks the game's folders (the varnok_subsystem folders of CMakeLists.txt)
against cmake/unity_skip.cmake, the files compiled outside the batches: it
makes the batches as CMake does (the other files in name order,
VARNOK_UNITY_BATCH to a batch) and fails when two files of one batch clash
through a name private to one of them (the batch might not compile, or
quietly call the wrong function), and when a listed file clashes with no
file of its folder (it no longer needs to be on the list). Here only the
files' private names count (static, in an anonymous namespace, constants,
aliases, the types they define, macros): where the other file names them
unqualified, or a project header read after them declares them in an
enclosing namespace. A name defined qualified (Club::Name, struct
Club::Step) is a member of its class or namespace, not the file's own.

    scripts/unity-clashes.py --propose-skip [-v]

prints the skip list shrunk: each listed file taken off, in name order,
when no batch then holds two files that clash; -v tells what each file left
on it clashes with.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
KEYWORDS = set(
    """alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class concept const
    consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do
    double dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable
    namespace new noexcept not nullptr operator or private protected public register reinterpret_cast requires
    return short signed sizeof static static_assert static_cast struct switch template this thread_local throw
    true try typedef typeid typename union unsigned using virtual void volatile wchar_t while final override
    std size_t""".split())
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|[{}()\[\];=<>,]|\S")


def strip(text):
    """The text without comments, string and character literals (as "" and
    ''), and preprocessor lines; plus the macros the file defines and its
    preprocessor lines' identifiers."""
    out = []
    macros = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                if k > 0 and text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            directive = text[i:k]
            m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", directive)
            if m:
                macros.append(m.group(1))
            i = k
            continue
        if c == "/" and text.startswith("//", i):
            k = text.find("\n", i)
            i = n if k < 0 else k
            continue
        if c == "/" and text.startswith("/*", i):
            k = text.find("*/", i + 2)
            i = n if k < 0 else k + 2
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'":
            # A digit separator (1'000) is not a literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out), macros


def declared_names(tokens, private=None, qualified=None, paths=None):
    """The names the tokens declare at namespace scope, and the using-directives
    written there. When `private` is a set, it receives the names among them
    that are the file's own: declared in an anonymous namespace; static,
    const, constexpr or inline; an alias, a typedef, or a type or an
    enumeration the file defines (a function or variable the file defines
    with external linkage is the program's, and may be named anywhere)."""
    current = []  # for each entry of the stack, the namespace names it opens

    class Names(set):
        # Each name's namespaces (in `paths`), as the name is added.
        def add(self, name):
            super().add(name)
            if paths is not None:
                paths.setdefault(name, set()).add(tuple(c for opened in current for c in opened))

    names = Names()
    directives = set()
    stack = []  # 'ns', 'anon' (an anonymous namespace) or 'block'
    decl = []
    enum_body = None  # set of names while inside an unscoped enum at namespace scope

    def at_namespace_scope():
        return all(s in ("ns", "anon") for s in stack)

    def take(decl, defines=False):
        before = set(names)
        take_names(decl, defines)
        if private is not None:
            head = [t for t in decl if t not in ("template",)]
            alias = bool(head) and head[0] == "using" and "=" in head
            for name in names - before:
                # The declared name stands before the first '(', '=' or '{'
                # (an alias's before its '=', a typedef's last).
                end = next((k for k, t in enumerate(decl) if t in ("(", "=", "{")), len(decl))
                at = [k for k, t in enumerate(decl[:end]) if t == name] or [
                    k for k, t in enumerate(decl) if t == name]
                declared_at = at[0] if alias else at[-1]
                # A member or a name of another namespace defined here
                # (Club::Name, struct Club::Step) is not the file's own, and
                # neither is the class it belongs to.
                if declared_at > 0 and decl[declared_at - 1] == "::":
                    if qualified is not None:
                        qualified.add(name)
                    continue
                function = declared_at + 1 < len(decl) and decl[declared_at + 1] == "("
                own = "anon" in stack or any(t in ("static", "constexpr", "inline", "typedef") for t in decl)
                own = own or (not function and "const" in decl) or alias
                if defines and any(t in ("struct", "class", "union", "enum") for t in decl[:3]):
                    own = True
                if own:
                    private.add(name)

    def take_names(decl, defines):
        # Drop a template head.
        while decl and decl[0] == "template" and len(decl) > 1 and decl[1] == "<":
            depth, k = 0, 1
            while k < len(decl):
                if decl[k] == "<":
                    depth += 1
                elif decl[k] == ">":
                    depth -= 1
                    if depth == 0:
                        break
                k += 1
            decl = decl[k + 1:]
        if not decl:
            return
        if decl[0] == "using":
            if len(decl) > 1 and decl[1] == "namespace":
                directives.add(" ".join(decl[2:]))
            elif len(decl) > 2 and decl[2] == "=":
                names.add(decl[1])
            elif len(decl) > 1:
                # using X::name; brings the name in.
                names.add(decl[-1])
            return
        if decl[0] == "typedef":
            ids = [t for t in decl if re.match(r"[A-Za-z_]\w*$", t)]
            if ids:
                names.add(ids[-1])
            return
        for k, t in enumerate(decl):
            if t in ("struct", "class", "union", "enum") and k + 1 < len(decl):
                j = k + 1
                if decl[j] in ("class", "struct"):
                    j += 1
                while j < len(decl) and decl[j] in ("alignas",):
                    j += 1
                # struct X::Y { ... } defines Y, a member of X: the name
                # declared is the last of the qualified name.
                while j + 2 < len(decl) and decl[j + 1] == "::" and re.match(r"[A-Za-z_]\w*$", decl[j + 2]):
                    j += 2
                if j < len(decl) and re.match(r"[A-Za-z_]\w*$", decl[j]) and decl[j] not in KEYWORDS:
                    names.add(decl[j])
                # struct X x; / struct X {..} declares a type; a following
                # name would be a variable, rare at namespace scope.
                return
        # A function or a variable: the identifier before the first '(' at
        # angle depth 0, else before '=', '[', '{' or the end.
        angle = 0
        prev = None
        for t in decl:
            if t == "<":
                angle += 1
            elif t == ">" and angle > 0:
                angle -= 1
            elif angle == 0 and t in ("(", "=", "[", "{"):
                break
            if re.match(r"[A-Za-z_]\w*$", t):
                prev = t
            elif t not in ("::",):
                if angle == 0 and t not in ("*", "&", "<", ">", ","):
                    prev = None if t not in (")",) else prev
        else:
            pass
        if prev and prev not in KEYWORDS and prev != "operator" and not re.match(r"(TEST|TYPED_TEST|INSTANTIATE_|REGISTER_)", prev):
            names.add(prev)

    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t == "{":
            if at_namespace_scope():
                if decl and decl[0] == "namespace":
                    stack.append("anon" if len(decl) == 1 else "ns")
                    current.append(tuple(t for t in decl[1:] if t not in ("::", "inline")))
                    decl = []
                    i += 1
                    continue
                if decl and decl[0] == "extern":
                    stack.append("ns")
                    current.append(())
                    decl = []
                    i += 1
                    continue
                is_unscoped_enum = "enum" in decl and not ("class" in decl or "struct" in decl)
                take(decl, defines=True)
                own_enum = private is not None and ("anon" in stack or is_unscoped_enum)
                decl = []
                stack.append("block")
                current.append(())
                if is_unscoped_enum:
                    # Its enumerators are namespace-scope names.
                    depth = 1
                    k = i + 1
                    expect = True
                    while k < len(tokens) and depth > 0:
                        if tokens[k] in "{([":
                            depth += 1
                        elif tokens[k] in "})]":
                            depth -= 1
                        elif depth == 1 and tokens[k] == ",":
                            expect = True
                            k += 1
                            continue
                        if depth == 1 and expect and re.match(r"[A-Za-z_]\w*$", tokens[k]):
                            names.add(tokens[k])
                            if own_enum:
                                private.add(tokens[k])
                            expect = False
                        k += 1
                i += 1
                continue
            stack.append("block")
            current.append(())
        elif t == "}":
            if stack:
                stack.pop()
                current.pop()
            if at_namespace_scope():
                decl = []
        elif t == ";":
            if at_namespace_scope():
                take(decl)
                decl = []
        elif at_namespace_scope():
            decl.append(t)
        i += 1
    return names, directives


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
_header_cache = {}


def project_headers(path, seen=None):
    """The project headers the file includes, directly or through others."""
    if seen is None:
        seen = set()
    for name in INCLUDE.findall(path.read_text(errors="replace")):
        for base in (ROOT, path.parent):
            h = (base / name).resolve()
            if h.is_file():
                if h not in seen:
                    seen.add(h)
                    project_headers(h, seen)
                break
    return seen


def header_tokens(h):
    if h not in _header_cache:
        _header_cache[h] = set(re.findall(r"[A-Za-z_]\w*", strip_comments_only(h.read_text(errors="replace"))))
    return _header_cache[h]


def analyse(folder):
    """The folder's files, and for each the reasons it may not share a batch
    with each other file."""
    files = sorted((ROOT / folder).glob("*.cpp"))
    info = {}
    for f in files:
        text, macros = strip(f.read_text(errors="replace"))
        tokens = TOKEN.findall(text)
        names, directives = declared_names(tokens)
        raw = f.read_text(errors="replace")
        # Every identifier of the file, with its preprocessor lines (an
        # #if or a macro's body may name one).
        idents = set(re.findall(r"[A-Za-z_]\w*", strip_comments_only(raw)))
        info[f] = (names | set(macros), directives, idents, project_headers(f))
    clashes = {}
    for f in files:
        names, directives, _, headers = info[f]
        for g in files:
            if g == f:
                continue
            reasons = []
            common = names & info[g][2]
            if common:
                reasons.append(f"{g.name} names {' '.join(sorted(common)[:5])}")
            if directives != info[g][1]:
                reasons.append(f"{g.name}: other using-directives")
            # A header the other file includes and this one does not may be
            # read after this file's names.
            for h in sorted(info[g][3] - headers):
                common = names & header_tokens(h)
                if common:
                    reasons.append(f"{h.relative_to(ROOT)} names {' '.join(sorted(common)[:5])}")
            if reasons:
                clashes.setdefault(f, {}).setdefault(g, []).extend(reasons)
                clashes.setdefault(g, {}).setdefault(f, []).extend(reasons)
    return files, clashes


def groups(folder, size):
    """The folder's files in batches of at most `size` that hold no two files
    which clash (first fit in name order); a file alone is left out."""
    files, clashes = analyse(folder)
    batches = []
    for f in files:
        for batch in batches:
            if len(batch) < size and not any(g in clashes.get(f, {}) for g in batch):
                batch.append(f)
                break
        else:
            batches.append([f])
    return files, clashes, [b for b in batches if len(b) > 1]


def strip_comments_only(text):
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r"/\*.*?\*/", "", text, flags=re.S)


HEADER = """# The test files' unity batches (varnok_test): each group's files compile as
# one translation unit. No two files of a group clash: neither declares a name
# at namespace scope (in an anonymous namespace, static, a constant, a
# function, a type, an enumerator) or defines a macro that the other names,
# directly or in a project header that only the other includes, and both
# write the same namespace-scope using-directives; so no call can quietly
# reach another file's function. A file in no group compiles alone, as does
# every new test file until this list is written again:
#     python3 scripts/unity-clashes.py tests/<folder>... > cmake/unity_test_groups.cmake
# (the folders as below; -v tells why two files are kept apart).
"""


# ---- The game's folders: the skip list -------------------------------------

SKIP_LIST = pathlib.Path("cmake") / "unity_skip.cmake"
UNQUALIFIED = re.compile(r"(?<![\w.>:])(?<!::)(?<!->)([A-Za-z_]\w*)")


def unqualified_names(text):
    """The identifiers the text names with no scope or object before them
    (not after ::, . or ->), outside comments and literals: the ones a
    batch-mate's name could capture."""
    return set(UNQUALIFIED.findall(strip(text)[0]))


_unqualified_cache = {}


def header_declared(h):
    """The names a header declares at namespace scope (functions, variables,
    types, enumerators) and its macros: those a batch-mate's private name of
    the same spelling would meet when the header is read after it. (Its
    members are looked up in their class first.)"""
    if h not in _unqualified_cache:
        text, macros = strip(h.read_text(errors="replace"))
        qualified = set()
        paths = {}
        names, _ = declared_names(TOKEN.findall(text), set(), qualified, paths)
        found = {name: paths.get(name, {()}) for name in names - qualified}
        for macro in macros:
            found[macro] = {()}
        _unqualified_cache[h] = found
    return _unqualified_cache[h]


def meeting(own, own_paths, declared):
    """The private names that a header's names of the same spelling meet: the
    header's name is seen where the private one is declared, or the other
    way round (one's namespaces enclose the other's); macros meet always."""
    met = set()
    for name in own & declared.keys():
        for p in own_paths.get(name, {()}):
            if any(p[:len(q)] == q or q[:len(p)] == p for q in declared[name]):
                met.add(name)
                break
    return met


def game_folders():
    """The game's folders compiled in unity batches: the varnok_subsystem
    calls of CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.findall(r"^\s*varnok_subsystem\(\w+\s+([\w/]+)", text, re.M)


def read_skip_list():
    text = (ROOT / SKIP_LIST).read_text()
    body = re.search(r"set\(VARNOK_UNITY_SKIP(.*?)\)", text, re.S).group(1)
    return [line.strip() for line in body.splitlines() if line.strip() and not line.strip().startswith("#")]


def game_analyse(folder):
    """The folder's files, and for each two (the first read before the second
    in a batch) the reasons the second may not follow the first: a name
    private to the first file (static, in an anonymous namespace, a constant,
    an alias or a type of its own, a macro) that the second names unqualified
    or that a project header only the second includes declares; a name
    private to the second that the first, or a project header only the first
    includes, declares too; a namespace-scope using-directive of the first
    that the second does not write."""
    files = sorted(list((ROOT / folder).glob("*.cpp")) + list((ROOT / folder).glob("*.c")))
    info = {}
    for f in files:
        raw = f.read_text(errors="replace")
        text, macros = strip(raw)
        private = set()
        qualified = set()
        paths = {}
        declared, directives = declared_names(TOKEN.findall(text), private, qualified, paths)
        info[f] = {
            "own": private | set(macros),
            "paths": paths,
            "declared": (declared - qualified) | private | set(macros),
            "directives": directives,
            "names": unqualified_names(raw),
            "headers": project_headers(f),
        }
    clashes = {}
    for f in files:
        a = info[f]
        for g in files:
            if g == f:
                continue
            b = info[g]
            reasons = []
            common = a["own"] & b["names"]
            if common:
                reasons.append(f"{g.name} names {' '.join(sorted(common)[:5])} of {f.name}")
            for h in sorted(b["headers"] - a["headers"]):
                common = meeting(a["own"], a["paths"], header_declared(h))
                if common:
                    reasons.append(f"{h.relative_to(ROOT)} declares {' '.join(sorted(common)[:5])} of {f.name}")
            common = b["own"] & a["declared"]
            if common:
                reasons.append(f"{f.name} declares {' '.join(sorted(common)[:5])} of {g.name}")
            for h in sorted(a["headers"] - b["headers"]):
                common = meeting(b["own"], b["paths"], header_declared(h))
                if common:
                    reasons.append(f"{h.relative_to(ROOT)} declares {' '.join(sorted(common)[:5])} of {g.name}")
            if a["directives"] - b["directives"]:
                reasons.append(f"{f.name}: using-directives {g.name} does not write")
            if reasons:
                clashes.setdefault(f, {})[g] = reasons
    return files, clashes


def clash(clashes, f, g):
    return g in clashes.get(f, {})


def unity_batch_size():
    text = (ROOT / "CMakeLists.txt").read_text()
    m = re.search(r'set\(VARNOK_UNITY_BATCH (\d+)', text)
    return int(m.group(1)) if m else 8


def batches_of(files, skipped, size):
    """The unity batches CMake makes of a folder's files: those not skipped,
    in name order, each language on its own, `size` to a batch."""
    out = []
    for suffix in (".c", ".cpp"):
        batched = [f for f in files if f.suffix == suffix and f not in skipped]
        out.extend(batched[k:k + size] for k in range(0, len(batched), size))
    return out


def batch_clashes(batches, clashes):
    for batch in batches:
        for i, f in enumerate(batch):
            for g in batch[i + 1:]:
                if clash(clashes, f, g):
                    yield f, g


def check_skip_list(verbose, propose):
    """Fails (1) when two files of one unity batch clash (a file outside the
    skip list whose private names clash with a batch-mate's): one of them must
    go on the list, or the name be made unique in the folder; and when a
    listed file clashes with no file of its folder: it must leave the list. With `propose`, prints the list shrunk instead: each listed file
    leaves it, in name order, when no batch then holds two files that clash
    (-v tells what each file left on it clashes with)."""
    listed = set(read_skip_list())
    size = unity_batch_size()
    problems = []
    removable = []
    stale = sorted(p for p in listed if not (ROOT / p).is_file())
    proposal = []
    for folder in game_folders():
        files, clashes = game_analyse(folder)
        rel = {f: f.relative_to(ROOT).as_posix() for f in files}
        skipped = {f for f in files if rel[f] in listed}
        for f, g in batch_clashes(batches_of(files, skipped, size), clashes):
            problems.append(f"{rel[f]} / {rel[g]}: {'; '.join(clashes[f][g][:3])}")
        for f in sorted(skipped):
            if not any(clash(clashes, f, g) or clash(clashes, g, f) for g in files if g != f):
                removable.append(rel[f])
        if propose:
            # The list shrunk: each listed file leaves it, in name order, when
            # no batch then holds two files that clash.
            kept = set(skipped)
            for f in sorted(skipped):
                trial = kept - {f}
                if not any(True for _ in batch_clashes(batches_of(files, trial, size), clashes)):
                    kept = trial
            proposal.extend(rel[f] for f in kept)
            if verbose:
                for f in sorted(kept):
                    reasons = [r[0] for g, r in sorted(clashes.get(f, {}).items())][:3]
                    reasons += [r[0] for g, r in sorted((g, c[f]) for g, c in clashes.items() if f in c)][:3]
                    print(f"  {rel[f]}: {'; '.join(reasons)}", file=sys.stderr)
    if propose:
        for p in sorted(proposal):
            print(f"    {p}")
        return 0
    for p in stale:
        print(f"unity skip list: {p} does not exist: take it off {SKIP_LIST}")
    for p in removable:
        print(f"unity skip list: {p} clashes with no file of its folder: take it off {SKIP_LIST}")
    for p in problems:
        print(f"unity clash in a batch: {p}")
    if problems or stale or removable:
        print(f"{len(problems)} clash(es) in the unity batches, {len(stale) + len(removable)} stale entr(y/ies): put "
              f"one file of each pair on {SKIP_LIST} or make the private name unique in its folder; take each stale "
              "entry off the list")
        return 1
    print(f"unity skip list: {len(listed)} files; no unity batch holds two files that clash; every listed file "
          "clashes with a file of its folder")
    return 0


def main():
    global ROOT
    if "--root" in sys.argv:
        # Another source tree (the check's own test plants one).
        at = sys.argv.index("--root")
        ROOT = pathlib.Path(sys.argv[at + 1]).resolve()
        del sys.argv[at:at + 2]
    if "--check-skip" in sys.argv or "--propose-skip" in sys.argv:
        sys.exit(check_skip_list("-v" in sys.argv, "--propose-skip" in sys.argv))
    verbose = "-v" in sys.argv
    size = 8
    folders = [a for a in sys.argv[1:] if not a.startswith("-")]
    print(HEADER, end="")
    print("set(VARNOK_UNITY_TEST_GROUPS")
    for folder in folders:
        files, clashes, batches = groups(folder, size)
        grouped = sum(len(b) for b in batches)
        print(f"# {folder}: {grouped} of {len(files)} files in {len(batches)} batches", file=sys.stderr)
        stem = folder.replace("tests/", "", 1).replace("/", "_")
        for k, batch in enumerate(batches):
            for f in batch:
                print(f"    {f.relative_to(ROOT).as_posix()}={stem}_{k}")
        if verbose:
            for f in files:
                for g, reasons in sorted(clashes.get(f, {}).items()):
                    print(f"  {f.name} / {g.name}: {'; '.join(reasons[:3])}", file=sys.stderr)
    print(")")


if __name__ == "__main__":
    main()
