#!/usr/bin/env python3
"""Fails when a code that has one home is written again elsewhere.

The homes and what they hold:
  - base/object_types.h      the object-reference type codes (ObjectType);
  - people/transfer_status.h the transfer status bits;
  - base/time_units.h        the spans of game time in minutes;
  - world/main_countries.h   the country indices of the six main countries;
  - base/packed_date.h       the year the game starts;
  - people/user_flags.h      the bits of the user manager's flag words.

The values come from the homes themselves, and a line is judged by where a
value stands, not by the name it is given: a type code as a case label of a
switch on a type, as a template argument of a ...Type<> template, compared
with a type (a reference's, a variable named type, a local set from a
reference's type), given to a parameter that takes a type (an 8-bit one named
type or ...Type), given to a reference (constructed, brace-initialised or
returned as {index, type} from a function returning one) or assigned to a
type; a constant set to a type code that is then used as one; a status bit's
value (a number, a shift or an enumerator) set to a constant outside its header
and used on a status word or (a k name or an enumerator) kept in a 16-bit word
no other word uses it on, or written as a number against a status word (a
field or a transfer status accessor's answer, on either side); a span written
as a product of hours and minutes or as a whole number of days in minutes; a
main country's index beside a country, as a case label of a switch on a
country or of a switch most of whose labels are main countries, or in a list
of them; the first year written as a number; an operand of a user flag word
(userFlags, userFlags2) that is a number or a constant not from the flag
words' home.

A constant may have any name; one of another than a k name (boss, mineBit) is
judged only by the uses in its own file.

Tests (and the fuzz targets for the reference forms) may still write values
as numbers; the 3D engine's own object kinds and the platform layer are
another numbering and are left out. Comments and string literals never count.

  check_codes.py [--root DIR]   (default: the repository; a folder that is no
                                 git work tree is walked for *.cpp and *.h)
"""

import argparse
import os
import re
import subprocess
import sys

HOME_TYPES = "base/object_types.h"
HOME_STATUS = "people/transfer_status.h"
HOME_TIME = "base/time_units.h"
HOME_COUNTRIES = "world/main_countries.h"
HOME_YEAR = "base/packed_date.h"
HOME_FLAGS = "people/user_flags.h"
SKIPPED = re.compile(r"^(engine3d|platform)/")
TESTS = re.compile(r"^tests/")
TESTS_AND_FUZZ = re.compile(r"^(tests|fuzz)/")

MINUTES_PER_DAY = 1440
# Constants that share the type byte of a reference with another meaning: a
# list row of kind 57 carries a value, not a club-bound subject.
OTHER_NUMBERINGS = {"kRowValue"}


def sources(root):
    """The tracked C++ files when root is a git work tree's top, else every
    *.cpp and *.h under root."""
    try:
        top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=root, check=True,
                             capture_output=True, text=True).stdout.strip()
    except (subprocess.CalledProcessError, FileNotFoundError):
        top = ""
    if top and os.path.realpath(top) == os.path.realpath(root):
        out = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, check=True,
                             capture_output=True, text=True).stdout.split()
        out = [p for p in out if os.path.exists(os.path.join(root, p))]
    else:
        out = []
        for folder, _, files in os.walk(root):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    out.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(p for p in out if not SKIPPED.match(p))


# Comments, raw strings, strings and character literals (a digit separator,
# as in 1'000, is none).
LITERAL = re.compile(r"//[^\n]*|/\*.*?\*/|\bR\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|"
                     r"(?<![0-9A-Za-z_])'(?:\\.|[^'\\\n])*'", re.S)


def strip_code(text):
    """The text with comments, string and character literals blanked (line
    breaks kept, so line numbers stay)."""
    def blank(m):
        kept = "\n" * m.group(0).count("\n")
        return kept if m.group(0).startswith("/") else '""' + kept
    return LITERAL.sub(blank, text)


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


# An integer value as a constant is set to it: a number or a shift of one
# (16384, 0x4000, 1u << 14, (1u << 14)).
VALUE = r"\(?\s*(?:0x[0-9A-Fa-f]+|\d+)[uU]?(?:\s*<<\s*\d+[uU]?)?\s*\)?"


def value_of(written):
    """The integer a VALUE match stands for."""
    parts = [p.strip().rstrip("uU") for p in written.strip().strip("()").split("<<")]
    value = int(parts[0], 0)
    return value << int(parts[1], 0) if len(parts) == 2 else value


# A name of the k style (kClub, kStatusOnLoan); a constant may have any name.
K_NAME = re.compile(r"k[A-Z0-9_]\w*")


def constants(text, k_names_only=False):
    """name -> value of the integer constants (of any name, or only of k
    names) a file sets to a number or a shift of one."""
    found = {}
    name = r"k\w+" if k_names_only else r"[A-Za-z_]\w*"
    for m in re.finditer(r"\b(" + name + r")\s*(?:=|\{)\s*(" + VALUE + r")\s*[;}]", text):
        found[m.group(1)] = value_of(m.group(2))
    return found


def enumerators(text):
    """(name, value, position, underlying type, enum name) of every
    enumerator set to a number or a shift of one."""
    found = []
    for m in re.finditer(r"\benum\b(?:\s+(?:class|struct))?\s*(\w*)\s*(?::\s*([\w:]+))?\s*\{([^{}]*)\}", text):
        body_start = m.start(3)
        for e in re.finditer(r"\b(\w+)\s*=\s*(" + VALUE + r")\s*(?=,|$)", m.group(3)):
            found.append((e.group(1), value_of(e.group(2)), body_start + e.start(), m.group(2) or "",
                          m.group(1)))
    return found


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


NUM = r"(?<![\w.'])(0x[0-9A-Fa-f]+|\d+)[uU]?(?![\w.'])"
DECIMAL = r"(?<![\w.'])(\d+)[uU]?(?![\w.'])"
# A constant (of any name) set to a number or a shift of one.
DEF = re.compile(r"^\s*(?:(?:inline|static|constexpr|const)\s+)+[\w:<>]+\s+([A-Za-z_]\w*)\s*(?:=\s*|\{\s*)"
                 r"(" + VALUE + r")\s*\}?\s*;")
# An 8-bit parameter that takes an object type: type, type2, subjectType.
TYPE_PARAM = re.compile(r"^(?:const\s+)?(?:std::)?uint8_t\s+(?:type\d?|\w+Type\d?)\s*(?:=.*)?$", re.S)
# A parameter as a declaration writes it: a type and a name (and a default).
PARAM = re.compile(r"^(?:const\s+)?[\w:]+(?:\s*<[^()]*>)?(?:\s+const)?[\s*&]+\w+(?:\s*\[\w*\])?\s*(?:=.*)?$", re.S)
# Words of an operand that name no constant.
NOT_CONSTANTS = {"static_cast", "const_cast", "reinterpret_cast", "sizeof", "true", "false", "nullptr", "std",
                 "uint8_t", "uint16_t", "uint32_t", "uint64_t", "int8_t", "int16_t", "int32_t", "int64_t",
                 "int", "unsigned", "long", "short", "char", "bool", "auto", "const", "u", "U"}
NOT_FUNCTIONS = {"if", "for", "while", "switch", "return", "sizeof", "static_cast", "reinterpret_cast",
                 "const_cast", "decltype", "alignof", "catch"}


def split_args(inner):
    """The top-level comma-separated parts of an argument or parameter list
    (parentheses, brackets, braces and template brackets nest)."""
    parts, depth, angle, start = [], 0, 0, 0
    for i, c in enumerate(inner):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "<" and i > 0 and (inner[i - 1].isalnum() or inner[i - 1] == "_"):
            angle += 1
        elif c == ">" and angle > 0 and inner[i - 1] != "-":
            angle -= 1
        elif c == "," and depth == 0 and angle == 0:
            parts.append(inner[start:i])
            start = i + 1
    parts.append(inner[start:])
    return [p.strip() for p in parts]


def closing(text, open_pos):
    """The position of the bracket that closes the one at open_pos (the end of
    the text when none does)."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    opener, closer, depth = text[open_pos], pairs[text[open_pos]], 0
    for i in range(open_pos, len(text)):
        if text[i] == opener:
            depth += 1
        elif text[i] == closer:
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def scope_end(text, pos):
    """The end of the block that holds pos."""
    depth = 0
    for i in range(pos, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            if depth == 0:
                return i
            depth -= 1
    return len(text)


# A number alone, perhaps cast: 13, 13u, static_cast<std::uint8_t>(13).
BARE_NUMBER = re.compile(r"(?:static_cast<[\w:]+>\()?\s*(\d+)[uU]?\s*\)?")
# A local set from a reference's type: const auto kind = ref.type;
LOCAL_TYPE = re.compile(r"\b(?:const\s+)?(?:auto|(?:std::)?u?int(?:8|16|32)_t|int|unsigned)\s+(\w+)\s*(?:=|\{)\s*"
                        r"(?:static_cast<[\w:]+>\()?[\w.\->()\[\]]*?(?:\.|->)type\)?\s*\}?\s*;")
# A transfer status word: p.transferStatus, GetTransferStatus().
STATUS_WORD = r"\w*[tT]ransferStatus\w*(?:\(\))?"


def value_branches(expression):
    """The numbers an expression can take as its value: the whole expression
    or a branch of a conditional (13, c ? 30 : 33), not an operand."""
    out = []
    for m in re.finditer(r"(?<![\w.:])(\d+)[uU]?(?![\w.])", expression):
        before = expression[:m.start()].rstrip(" \t\n(")
        after = expression[m.end():].lstrip(" \t\n)")
        if (not before or before[-1] in "?:") and (not after or after[0] in ":;"):
            if before.endswith("::"):
                continue
            out.append(int(m.group(1)))
    return out


class Check:
    def __init__(self, root):
        self.root = root
        self.findings = {}
        self.all_constants = set()  # the constants of k names, of every file
        self.type_names = set()  # constants of k names used where a type code stands
        # path -> the constants of other names its own lines use where a type
        # code stands (such a name is no file's but its own)
        self.local_type_names = {}
        # name -> {(least arguments, most arguments, positions that take a type)}
        self.signatures = {}

    def add(self, what, path, line, text):
        found = self.findings.setdefault(what, [])
        entry = f"{path}:{line}: {text.strip()}"
        if entry not in found:
            found.append(entry)

    def run(self):
        homes = {}
        for home in (HOME_TYPES, HOME_STATUS, HOME_COUNTRIES, HOME_YEAR, HOME_FLAGS):
            path = os.path.join(self.root, home)
            homes[home] = strip_code(read(self.root, home)) if os.path.exists(path) else ""
        types = {v for k, v in constants(homes[HOME_TYPES], True).items() if v != 0 and not k.startswith("kObjectTypeCount")
                 and not k.startswith("kUnnamed") and not k.startswith("kPerson")}
        status = {v for k, v in constants(homes[HOME_STATUS], True).items()
                  if k.startswith("kStatus") and v & (v - 1) == 0 and v > 0}
        countries = {v for k, v in constants(homes[HOME_COUNTRIES], True).items()
                     if re.search(r"^\s*inline constexpr std::uint16_t " + k + r"\b", homes[HOME_COUNTRIES], re.M)}
        years = {v for v in constants(homes[HOME_YEAR], True).values() if 1900 < v < 2100}
        flag_names = set(re.findall(r"\b(kUserFlags?2?\w*)\s*=", homes[HOME_FLAGS]))
        if not types or not status or not countries or not years or not flag_names:
            print("check-codes: a home is missing or holds no codes", file=sys.stderr)
            return 2

        files = {p: strip_code(read(self.root, p)) for p in sources(self.root)}
        for text in files.values():
            self.all_constants |= {name for name in constants(text) if K_NAME.fullmatch(name)}
        self.collect_signatures(files)
        for path, text in files.items():
            self.type_codes(path, text, types)
            self.status_bits(path, text, status, files)
            self.spans(path, text)
            self.countries(path, text, countries)
            self.year(path, text, years)
            self.user_flags(path, text, flag_names, files)
        self.second_type_names(files, types)

        if not self.findings:
            print("check-codes: every code is defined once")
            return 0
        def place(entry):
            path, line = entry.split(":")[:2]
            return path, int(line)

        for what, lines in self.findings.items():
            print("== " + what, file=sys.stderr)
            for line in sorted(lines, key=place):
                print(line, file=sys.stderr)
        print("check-codes: give the code above its one home's name", file=sys.stderr)
        return 1

    # -- object-reference type codes ----------------------------------------

    def collect_signatures(self, files):
        """The declared functions that take an object type, by name: a
        parameter list made only of declared parameters is a declaration."""
        declared = {}
        for text in files.values():
            for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(([^()]*)\)", text):
                if m.group(1) in NOT_FUNCTIONS or not m.group(2).strip():
                    continue
                params = split_args(m.group(2))
                if not all(PARAM.match(p) for p in params):
                    continue
                positions = frozenset(i for i, p in enumerate(params) if TYPE_PARAM.match(p))
                least = sum(1 for p in params if "=" not in p)
                declared.setdefault(m.group(1), set()).add((least, len(params), positions))
        self.signatures = {name: sigs for name, sigs in declared.items() if any(s[2] for s in sigs)}

    def type_arguments(self, text):
        """(argument, position in text) of every argument given to a parameter
        that takes a type, in calls whose every fitting declaration takes one
        there."""
        for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", text):
            if m.group(1) not in self.signatures:
                continue
            open_pos = m.end() - 1
            inner = text[open_pos + 1:closing(text, open_pos)]
            args = split_args(inner)
            if all(PARAM.match(a) for a in args):
                continue  # a declaration
            fitting = [s for s in self.signatures[m.group(1)] if s[0] <= len(args) <= s[1]]
            if not fitting:
                continue
            for position in frozenset.intersection(*(s[2] for s in fitting)):
                if position < len(args):
                    yield args[position], m.start()

    def type_codes(self, path, text, types):
        if path == HOME_TYPES:
            return
        lines = text.split("\n")
        usage = not TESTS_AND_FUZZ.match(path)
        own = constants(text)
        where = "object-type code written as a number where a type stands (use ObjectType::)"

        def known(name):
            return name in own or (K_NAME.fullmatch(name) is not None and name in self.all_constants)

        type_names = set()  # constants of this file used where a type code stands

        def judge(value, pos):
            number = BARE_NUMBER.fullmatch(value.strip())
            if number and int(number.group(1)) in types and usage:
                n = line_of(text, pos)
                self.add(where, path, n, lines[n - 1])
            elif known(value.strip()):
                type_names.add(value.strip())

        # Locals set from a reference's type, with the span where they hold it.
        locals_ = [(m.group(1), m.end(), scope_end(text, m.end())) for m in LOCAL_TYPE.finditer(text)
                   if m.group(1) != "type"]

        def holds_type(subject, pos):
            return any(name == subject and start <= pos < end for name, start, end in locals_)

        # Switches on a type: its bare and named case labels.
        for m in re.finditer(r"\bswitch\s*\(([^;{]*?)\)\s*\{", text):
            subject = m.group(1).strip()
            body = self.block(text, m.end() - 1)
            labels = re.findall(r"\bcase\s+([\w:]+)\s*:", self.own_cases(body))
            on_object_type = (re.search(r"(\.|->)type$", subject) is not None or holds_type(subject, m.start()) or
                              any(label.startswith("ObjectType::") for label in labels))
            if not on_object_type:
                continue
            for cm in re.finditer(r"\bcase\s+([\w:]+)\s*:", self.own_cases(body)):
                label = cm.group(1)
                pos = m.end() - 1 + cm.start()
                if label.isdigit() and int(label) in types and usage:
                    self.add("object-type code as a case label of a switch on a type (use ObjectType::)",
                             path, line_of(text, pos), lines[line_of(text, pos) - 1])
                elif known(label):
                    type_names.add(label)

        for pattern in (
                # a template of a type: OfType<3>
                r"\b\w*Type\w*\s*<\s*(\w+)\s*>",
                # a comparison with a type: ref.type == 13, type != 13, 13 == x.type
                r"\btype\s*[!=]=\s*(\w+)",
                r"\b(\w+)\s*[!=]=\s*(?:\w+(?:\.|->))?type\b",
                # a reference built: ObjectRef(i, 13), ObjectRef ref{i, 13}, ObjectRef ref = {i, 13},
                # ref.type = 13
                r"\bObjectRef(?:\s+\w+)?\s*[({][^;{}()]*,\s*(\w+)\s*[)}]",
                r"\bObjectRef\s+\w+\s*=\s*\{[^;{}()]*,\s*(\w+)\s*\}",
                r"(?:\.|->)type\s*=\s*(?!=)(\w+)\s*;"):
            for m in re.finditer(pattern, text):
                judge(m.group(1), m.start())

        # A type local compared with a type: kind == 13, 13 != kind.
        for name, start, end in locals_:
            scope = text[start:end]
            for pattern in (r"\b" + name + r"\s*[!=]=\s*(\w+)", r"\b(\w+)\s*[!=]=\s*" + name + r"\b"):
                for m in re.finditer(pattern, scope):
                    judge(m.group(1), start + m.start())

        # A type set to a number: std::uint8_t type = c ? 30 : 33; kind = 13;
        assigned = [(m.group(1), m.start(1)) for m in
                    re.finditer(r"\b(?:const\s+)?(?:std::)?uint8_t\s+type\s*=\s*(?!=)([^;]*);", text)]
        for name, start, end in locals_:
            assigned += [(m.group(1), start + m.start(1)) for m in
                         re.finditer(r"\b" + name + r"\s*=\s*(?!=)([^;]*);", text[start:end])]
        for expression, pos in assigned:
            for value in value_branches(expression):
                judge(str(value), pos)

        # A type given to a parameter that takes one: IsPersonType(23).
        for value, pos in self.type_arguments(text):
            judge(value, pos)

        # A reference returned as {index, type} by a function or lambda that
        # returns one.
        for m in re.finditer(r"(?:\bObjectRef\s+(?:[\w:]+::)?\w+\s*\([^;{}]*\)|->\s*ObjectRef)\s*"
                             r"(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?\{", text):
            body_start = m.end() - 1
            body = self.block(text, body_start)
            for r in re.finditer(r"\breturn\s*\{[^;{}()]*,\s*(\w+)\s*\}\s*;", body):
                judge(r.group(1), body_start + r.start())

        self.type_names |= {name for name in type_names if K_NAME.fullmatch(name)}
        self.local_type_names[path] = {name for name in type_names if not K_NAME.fullmatch(name)}

    def second_type_names(self, files, types):
        """A constant set to a type code and used as one: a k name anywhere,
        another name in its own file."""
        for path, text in files.items():
            if path == HOME_TYPES:
                continue
            local = self.local_type_names.get(path, set())
            for n, line in enumerate(text.split("\n"), 1):
                d = DEF.match(line)
                used = d and (d.group(1) in self.type_names or d.group(1) in local)
                if used and d.group(1) not in OTHER_NUMBERINGS and value_of(d.group(2)) in types:
                    self.add("object-type code given a second name (use ObjectType::)", path, n, line)

    @staticmethod
    def block(text, open_pos):
        depth = 0
        for i in range(open_pos, len(text)):
            if text[i] == "{":
                depth += 1
            elif text[i] == "}":
                depth -= 1
                if depth == 0:
                    return text[open_pos:i + 1]
        return text[open_pos:]

    @staticmethod
    def own_cases(body):
        """The switch body with nested switches blanked (their labels are
        their own)."""
        out = list(body)
        for m in re.finditer(r"\bswitch\s*\([^;{]*?\)\s*\{", body[1:]):
            start = m.end()  # position after '{' in body[1:], so of '{' in body
            inner = Check.block(body, start)
            for i in range(start, start + len(inner)):
                if out[i] != "\n":
                    out[i] = " "
        return "".join(out)

    # -- transfer status bits -----------------------------------------------

    @staticmethod
    def used_on_other_word(name, files):
        """Whether a constant masks, sets or clears a word that is no transfer
        status word anywhere (a bit of another numbering)."""
        for text in files.values():
            if name not in text:
                continue
            for m in re.finditer(r"([\w.>-]+)\s*[&|^]=?\s*~?\(?\s*" + name + r"\b|\b" + name +
                                 r"\s*[&|^]\s*([\w.>-]+)", text):
                word = (m.group(1) or m.group(2)).split(".")[-1].split(">")[-1]
                if re.fullmatch(r"k[A-Z]\w*|\d\w*", word):
                    continue
                if not re.fullmatch(STATUS_WORD, word):
                    return True
        return False

    def status_bits(self, path, text, status, files):
        if path == HOME_STATUS:
            return
        lines = text.split("\n")
        if not TESTS.match(path):
            # Constants and enumerators set to a status bit: (name, value, line, 16 bits wide).
            found = []
            for n, line in enumerate(lines, 1):
                d = DEF.match(line)
                if d and value_of(d.group(2)) in status:
                    # A 16-bit word is judged by its width only under a k name:
                    # another name is judged by its use on a status word.
                    wide = (re.match(r"^\s*(?:(?:inline|static|constexpr|const)\s+)+(?:std::)?uint16_t\b", line)
                            and K_NAME.fullmatch(d.group(1)))
                    found.append((d.group(1), value_of(d.group(2)), n, bool(wide)))
            for name, value, pos, underlying, _ in enumerators(text):
                if value in status:
                    found.append((name, value, line_of(text, pos), underlying.endswith("uint16_t")))
            for name, value, n, wide in found:
                # Used with a transfer status word: masked, compared or set.
                used = re.search(STATUS_WORD + r"\s*(?:[&|]=?|[!=]=|=)\s*\(?[^;]*\b" + name + r"\b|"
                                 r"\b" + name + r"\b[^;]*(?:[&|]|[!=]=)\s*" + STATUS_WORD + r"|"
                                 r"Set\w*Status\([^;]*\b" + name + r"\b", text)
                if used or (wide and value >= 256 and not self.used_on_other_word(name, files)):
                    self.add("transfer status bit defined outside " + HOME_STATUS + " (use kStatus...)",
                             path, n, lines[n - 1])
        if TESTS.match(path):
            return
        # A status word (a field, or a transfer status accessor's answer:
        # GetTransferStatus()) masked with a number, on either side.
        word = r"(?:transferStatus|[sS]tatus|[tT]ransferStatus\s*\(\s*\))"
        number = r"(?:0x[0-9A-Fa-f]+|\d+)[uU]?\b"
        for n, line in enumerate(lines, 1):
            if "tatus" not in line:
                continue
            if re.search(word + r"\s*&=?\s*~?\s*\(?\s*" + number + r"|"
                         r"(?<![\w.])" + number + r"\s*\)?\s*&\s*\(?\s*(?:[\w]+(?:\.|->))*\w*" + word + r"|"
                         r"Set\w*Status\(\w+,\s*\d+", line):
                self.add("transfer status bit written as a number (use kStatus...)", path, n, line)

    # -- spans of game time -------------------------------------------------

    def spans(self, path, text):
        if path == HOME_TIME or TESTS.match(path) or not re.search(r"\d{4}|\b24\s*\*|\*\s*24\b", text):
            return
        lines = text.split("\n")
        for n, line in enumerate(lines, 1):
            if re.search(r"(?<![\w.])(24|60)[uU]?\s*\*\s*(60|24)[uU]?(?![\w.])|(?<![\w.])1440[uU]?\s*\*|\*\s*1440[uU]?(?![\w.])",
                         line) and re.search(r"(?<![\w.])(24[uU]?\s*\*\s*60|60[uU]?\s*\*\s*24|1440)", line):
                self.add("span of minutes written as a product (use N * kMinutesPerDay)", path, n, line)
                continue
            for m in re.finditer(DECIMAL, line):
                value = int(m.group(1))
                # Round figures (multiples of 10,000) are amounts, and a count
                # beyond a hundred years is a date, not a span.
                if (value >= MINUTES_PER_DAY and value % MINUTES_PER_DAY == 0 and value % 10000 != 0 and
                        value < 100 * 365 * MINUTES_PER_DAY):
                    self.add("span of minutes written as a number of days in minutes (use N * kMinutesPerDay)",
                             path, n, line)
                    break

    # -- the main countries -------------------------------------------------

    def countries(self, path, text, countries):
        if path == HOME_COUNTRIES or TESTS.match(path):
            return
        def main(number):
            return number.isdigit() and int(number) in countries

        what = "main country index written as a number (use country:: or IsMainCountry)"
        lines = text.split("\n")

        # A list of them: {29, 34, 36} anywhere, {29} or {29, 34} on a line
        # that names a country.
        for m in re.finditer(r"\{\s*(\d+[uU]?(?:\s*,\s*\d+[uU]?)*)\s*,?\s*\}", text):
            values = [x.strip().rstrip("uU") for x in m.group(1).split(",")]
            n = line_of(text, m.start())
            if all(main(v) for v in values) and (len(values) >= 3 or re.search(r"(?i)countr", lines[n - 1])):
                self.add(what, path, n, lines[n - 1])

        # A switch on a country, or one most of whose labels (three or more)
        # are main countries: its labels that are.
        for m in re.finditer(r"\bswitch\s*\(([^;{]*?)\)\s*\{", text):
            body = self.own_cases(self.block(text, m.end() - 1))
            labels = [(cm.start(), int(cm.group(1))) for cm in re.finditer(r"\bcase\s+(\d+)\s*:", body)]
            mains = [(pos, value) for pos, value in labels if value in countries]
            distinct = {value for _, value in mains}
            if re.search(r"(?i)countr", m.group(1)) or (len(distinct) >= 3 and 2 * len(mains) >= len(labels)):
                for pos, _ in mains:
                    n = line_of(text, m.end() - 1 + pos)
                    self.add(what, path, n, lines[n - 1])

        if not re.search(r"(?i)countr", text):
            return
        for n, line in enumerate(lines, 1):
            if not re.search(r"(?i)countr", line):
                continue
            d = DEF.match(line)
            found = (
                # a constant of a country: kJournalistCountry = 29
                (d is not None and re.search(r"(?i)countr", d.group(1)) and main(str(value_of(d.group(2))))) or
                # compared: country == 29, 29 != of
                any(main(m.group(1)) or main(m.group(2))
                    for m in re.finditer(r"(\w+)\s*[!=]=\s*(\w+)", line)) or
                # a reference to one: ObjectRef(29, ObjectType::kCountry)
                any(main(m.group(1)) for m in re.finditer(r"\bObjectRef\s*[({]\s*(\d+)\s*,\s*ObjectType::kCountry", line)))
            if found:
                self.add(what, path, n, line)

    # -- the first year -----------------------------------------------------

    def year(self, path, text, years):
        if path == HOME_YEAR or TESTS.match(path) or not any(str(y) in text for y in years):
            return
        for n, line in enumerate(text.split("\n"), 1):
            if any(int(m.group(1), 0) in years for m in re.finditer(NUM, line)):
                self.add("the first game year written as a number (use kFirstGameYear)", path, n, line)



    # -- the user flag words ------------------------------------------------

    def user_flags(self, path, text, flag_names, files):
        if path == HOME_FLAGS or TESTS.match(path) or "userFlags" not in text:
            return
        lines = text.split("\n")
        word = r"(?:[\w.>-]*(?:\.|->|::))?userFlags2?\b"
        operands = []  # (operand text, position)
        # userFlags & X, userFlags |= X, userFlags == X, userFlags = X
        for m in re.finditer(r"\b" + word + r"\s*([&|^]=?|[!=]=|=(?!=))\s*", text):
            start = m.end()
            if m.group(1).endswith("=") and m.group(1) not in ("==", "!="):
                end = text.find(";", start)
            else:
                end = self.term_end(text, start)
            operands.append((text[start:end], start))
        # X & userFlags
        for m in re.finditer(r"(?<![\w.>:])(~?\w+)\s*(?:[&|^]|[!=]=)\s*" + word, text):
            operands.append((m.group(1), m.start()))
        # FlagField(userFlags, X), WithFlagField(userFlags, X, value)
        for m in re.finditer(r"\b(?:With)?FlagField\s*\(", text):
            open_pos = m.end() - 1
            args = split_args(text[open_pos + 1:closing(text, open_pos)])
            if len(args) >= 2 and re.search(r"\buserFlags2?\b", args[0]):
                operands.append((args[1], m.start()))

        for operand, pos in operands:
            # The value a field is set to is no bit: WithFlagField(w, mask, value).
            operand = self.without_field_values(operand)
            n = line_of(text, pos)
            for t in re.finditer(r"\b(?:0x[0-9A-Fa-f]+|\d+)[uU]?\b|\b[A-Za-z_]\w*\b", operand):
                token = t.group(0)
                if token[0].isdigit():
                    if int(token.rstrip("uU"), 0) != 0:
                        self.add("user flag bit written as a number (use kUserFlag... from " + HOME_FLAGS + ")",
                                 path, n, lines[n - 1])
                elif re.fullmatch(r"k[A-Z]\w*", token):
                    if token not in flag_names:
                        self.foreign_flag(token, path, n, lines[n - 1], flag_names, files)
                elif self.plain_name(operand, t):
                    self.named_flag(token, path, text, flag_names)

    def foreign_flag(self, name, path, n, line, flag_names, files):
        """A constant used as a flag bit that is not the home's: its definition
        is named when it sets a bit of its own, its use when it is defined
        nowhere here."""
        for other, text in files.items():
            if other == HOME_FLAGS:
                continue
            for m in re.finditer(r"\b" + name + r"\s*(?:=|\{)\s*([^;]*);", text):
                self.flag_definition(m, other, text, flag_names)
                return
        self.add("user flag word used with a name from outside " + HOME_FLAGS + " (use kUserFlag...)",
                 path, n, line)

    @staticmethod
    def plain_name(operand, token):
        """Whether a name of an operand may be a constant of its own: not a
        member (u.mask), a call (Mask(x)), a qualifier (std::) or a type word."""
        before = operand[:token.start()].rstrip()
        after = operand[token.end():].lstrip()
        return (token.group(0) not in NOT_CONSTANTS and not before.endswith((".", "->")) and
                not after.startswith(("(", "<", "::", ".", "->", "[")))

    def named_flag(self, name, path, text, flag_names):
        """A constant of another than a k name, set in the same file, used as
        a flag bit: named where it is set to a number or to a name that is not
        the home's. A name the file sets as no constant (a parameter, a
        variable) is not judged."""
        m = re.search(r"\b(?:(?:inline|static|constexpr|const)\s+)+[\w:<>]+\s+" + re.escape(name) +
                      r"\s*(?:=|\{)\s*([^;]*);", text)
        if m:
            self.flag_definition(m, path, text, flag_names)

    def flag_definition(self, m, path, text, flag_names):
        """A flag constant's definition (its value in group 1) named when it
        sets a bit of its own: a number, or a name that is not the home's."""
        names = set(re.findall(r"\bk[A-Z]\w*", m.group(1)))
        numbers = [x for x in re.findall(r"\b(?:0x[0-9A-Fa-f]+|\d+)[uU]?\b", m.group(1))
                   if int(x.rstrip("uU"), 0) != 0]
        if numbers or not names <= flag_names:
            d = line_of(text, m.start())
            self.add("user flag bit defined outside " + HOME_FLAGS + " (use kUserFlag...)",
                     path, d, text.split("\n")[d - 1])

    @staticmethod
    def term_end(text, start):
        """The end of the operand of a binary operator that starts at start: a
        name, a number or a bracketed group, with its unary ~ or !, a call's
        arguments and member access."""
        i = start
        while i < len(text) and text[i] in " \t\n~!":
            i += 1
        while i < len(text):
            if text[i] in "([":
                i = closing(text, i) + 1
            elif text[i].isalnum() or text[i] in "_:":
                i += 1
            elif text.startswith(".", i) or text.startswith("->", i):
                i += 1 if text[i] == "." else 2
            else:
                break
        return i

    @staticmethod
    def without_field_values(operand):
        """The operand with the value argument of each WithFlagField call
        blanked."""
        for m in reversed(list(re.finditer(r"\bWithFlagField\s*\(", operand))):
            open_pos = m.end() - 1
            close = closing(operand, open_pos)
            args = split_args(operand[open_pos + 1:close])
            if len(args) == 3:
                operand = operand[:open_pos + 1] + args[0] + ", " + args[1] + operand[close:]
        return operand


def main():
    parser = argparse.ArgumentParser(description="check that every code has one home")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    return Check(os.path.abspath(args.root)).run()


if __name__ == "__main__":
    sys.exit(main())
