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


def declared_names(tokens):
    """The names the tokens declare at namespace scope, and the using-directives
    written there."""
    names = set()
    directives = set()
    stack = []  # 'ns' or 'block'
    decl = []
    enum_body = None  # set of names while inside an unscoped enum at namespace scope

    def at_namespace_scope():
        return all(s == "ns" for s in stack)

    def take(decl):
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
                    stack.append("ns")
                    decl = []
                    i += 1
                    continue
                if decl and decl[0] == "extern":
                    stack.append("ns")
                    decl = []
                    i += 1
                    continue
                is_unscoped_enum = "enum" in decl and not ("class" in decl or "struct" in decl)
                take(decl)
                decl = []
                stack.append("block")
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
                            expect = False
                        k += 1
                i += 1
                continue
            stack.append("block")
        elif t == "}":
            if stack:
                stack.pop()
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


def main():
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
