#!/usr/bin/env python3
"""Fails when a code that has one home is written again elsewhere.

The homes and what they hold:
  - base/object_types.h      the object-reference type codes (ObjectType);
  - people/transfer_status.h the transfer status bits;
  - base/time_units.h        the spans of game time in minutes;
  - world/main_countries.h   the country indices of the six main countries;
  - base/packed_date.h       the year the game starts.

The values come from the homes themselves, and a line is judged by where a
value stands, not by the name it is given: a type code as a case label of a
switch on a type, as a template argument of a ...Type<> template, compared
with a type or given to a reference; a constant set to a type code that is
then used as one; a status bit's value set to a constant outside its header or
written as a number against a status word; a span written as a product of
hours and minutes or as a whole number of days in minutes; a main country's
index beside a country; the first year written as a number.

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


def constants(text):
    """name -> value of the integer constants a file sets to a number."""
    found = {}
    for m in re.finditer(r"\b(k\w+)\s*(?:=|\{)\s*(0x[0-9A-Fa-f]+|\d+)u?\s*[;}]", text):
        found[m.group(1)] = int(m.group(2), 0)
    return found


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


NUM = r"(?<![\w.'])(0x[0-9A-Fa-f]+|\d+)[uU]?(?![\w.'])"
DECIMAL = r"(?<![\w.'])(\d+)[uU]?(?![\w.'])"
DEF = re.compile(r"^\s*(?:(?:inline|static|constexpr|const)\s+)+[\w:<>]+\s+(k\w+)\s*(?:=\s*|\{\s*)"
                 r"(0x[0-9A-Fa-f]+|\d+)[uU]?\s*\}?\s*;")


class Check:
    def __init__(self, root):
        self.root = root
        self.findings = {}
        self.all_constants = set()
        self.type_names = set()  # constants used where a type code stands

    def add(self, what, path, line, text):
        found = self.findings.setdefault(what, [])
        entry = f"{path}:{line}: {text.strip()}"
        if entry not in found:
            found.append(entry)

    def run(self):
        homes = {}
        for home in (HOME_TYPES, HOME_STATUS, HOME_COUNTRIES, HOME_YEAR):
            path = os.path.join(self.root, home)
            homes[home] = strip_code(read(self.root, home)) if os.path.exists(path) else ""
        types = {v for k, v in constants(homes[HOME_TYPES]).items() if v != 0 and not k.startswith("kObjectTypeCount")
                 and not k.startswith("kUnnamed") and not k.startswith("kPerson")}
        status = {v for k, v in constants(homes[HOME_STATUS]).items()
                  if k.startswith("kStatus") and v & (v - 1) == 0 and v > 0}
        countries = {v for k, v in constants(homes[HOME_COUNTRIES]).items()
                     if re.search(r"^\s*inline constexpr std::uint16_t " + k + r"\b", homes[HOME_COUNTRIES], re.M)}
        years = {v for v in constants(homes[HOME_YEAR]).values() if 1900 < v < 2100}
        if not types or not status or not countries or not years:
            print("check-codes: a home is missing or holds no codes", file=sys.stderr)
            return 2

        files = {p: strip_code(read(self.root, p)) for p in sources(self.root)}
        for text in files.values():
            self.all_constants |= set(constants(text))
        for path, text in files.items():
            self.type_codes(path, text, types)
            self.status_bits(path, text, status)
            self.spans(path, text)
            self.countries(path, text, countries)
            self.year(path, text, years)
        self.second_type_names(files, types)

        if not self.findings:
            print("check-codes: every code is defined once")
            return 0
        for what, lines in self.findings.items():
            print("== " + what, file=sys.stderr)
            for line in lines:
                print(line, file=sys.stderr)
        print("check-codes: give the code above its one home's name", file=sys.stderr)
        return 1

    # -- object-reference type codes ----------------------------------------

    def type_codes(self, path, text, types):
        if path == HOME_TYPES:
            return
        lines = text.split("\n")
        usage = not TESTS_AND_FUZZ.match(path)
        own = constants(text)

        def known(name):
            return name in own or name in self.all_constants

        type_names = set()  # constants of this file used where a type code stands

        # Switches on a type: its bare and named case labels.
        for m in re.finditer(r"\bswitch\s*\(([^;{]*?)\)\s*\{", text):
            subject = m.group(1).strip()
            body = self.block(text, m.end() - 1)
            labels = re.findall(r"\bcase\s+([\w:]+)\s*:", self.own_cases(body))
            on_object_type = (re.search(r"(\.|->)type$", subject) is not None or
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
                # a reference built: ObjectRef(i, 13), ObjectRef ref{i, 13}, ref.type = 13
                r"\bObjectRef(?:\s+\w+)?\s*[({][^;{}()]*,\s*(\w+)\s*[)}]",
                r"(?:\.|->)type\s*=\s*(?!=)(\w+)\s*;"):
            for m in re.finditer(pattern, text):
                value = m.group(1)
                if value.isdigit() and int(value) in types and usage:
                    n = line_of(text, m.start())
                    self.add("object-type code written as a number where a type stands (use ObjectType::)",
                             path, n, lines[n - 1])
                elif known(value):
                    type_names.add(value)

        self.type_names |= type_names

    def second_type_names(self, files, types):
        """A constant set to a type code and used as one anywhere."""
        for path, text in files.items():
            if path == HOME_TYPES:
                continue
            for n, line in enumerate(text.split("\n"), 1):
                d = DEF.match(line)
                if (d and d.group(1) in self.type_names and d.group(1) not in OTHER_NUMBERINGS and
                        int(d.group(2), 0) in types):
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

    def status_bits(self, path, text, status):
        if path == HOME_STATUS:
            return
        lines = text.split("\n")
        for n, line in enumerate(lines, 1):
            d = DEF.match(line)
            if d and not TESTS.match(path) and int(d.group(2), 0) in status:
                name, value = d.group(1), int(d.group(2), 0)
                # Used with a transfer status word: masked, compared or set.
                word = r"\w*[tT]ransferStatus\w*(?:\(\))?"
                used = re.search(word + r"\s*(?:[&|]=?|[!=]=|=)\s*\(?[^;]*\b" + name + r"\b|"
                                 r"\b" + name + r"\b[^;]*(?:[&|]|[!=]=)\s*" + word + r"|"
                                 r"Set\w*Status\([^;]*\b" + name + r"\b", text)
                wide = re.match(r"^\s*(?:(?:inline|static|constexpr|const)\s+)+(?:std::)?uint16_t\b", line)
                if value in status and (used or (wide and value >= 256)):
                    self.add("transfer status bit defined outside " + HOME_STATUS + " (use kStatus...)",
                             path, n, line)
            if TESTS.match(path) or "tatus" not in line:
                continue
            if re.search(r"(transferStatus|[sS]tatus)\s*&\s*\(?\s*(0x[0-9A-Fa-f]+|\d+)u?\b|"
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
        if not re.search(r"(?i)country", text):
            return
        for n, line in enumerate(text.split("\n"), 1):
            if not re.search(r"(?i)country", line):
                continue
            d = DEF.match(line)
            found = (
                # a constant of a country: kJournalistCountry = 29
                (d is not None and re.search(r"(?i)country", d.group(1)) and main(d.group(2))) or
                # compared: country == 29, 29 != of
                any(main(m.group(1)) or main(m.group(2))
                    for m in re.finditer(r"(\w+)\s*[!=]=\s*(\w+)", line)) or
                # a list of them: {29, 34, 36}
                any(all(main(x.strip()) for x in m.group(1).split(","))
                    for m in re.finditer(r"\{\s*(\d+(?:\s*,\s*\d+)*)\s*\}", line)) or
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


def main():
    parser = argparse.ArgumentParser(description="check that every code has one home")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    return Check(os.path.abspath(args.root)).run()


if __name__ == "__main__":
    sys.exit(main())
