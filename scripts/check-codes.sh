#!/usr/bin/env bash
# Fails when a code that has one home is defined or written again elsewhere:
#   - object-reference type codes live in base/object_types.h (ObjectType);
#   - the spans of game time live in base/time_units.h;
#   - the transfer status bits live in people/transfer_status.h.
# It looks at the tracked C++ sources (the 3D engine's own object kinds and
# the platform layer are another numbering and are left out) and prints every
# offending line.
set -uo pipefail
cd "$(dirname "$0")/.."

fail=0
sources() { git ls-files '*.cpp' '*.h' | grep -Ev '^(engine3d|platform)/'; }
# Code lines only: drop // comments so prose may still quote a value.
code_lines() { sources | grep -Ev "$1" | xargs grep -nP '' /dev/null | sed -E 's#^([^:]+:[0-9]+:)(([^"/]|"[^"]*"|/[^/])*)//.*#\1\2#'; }

report() {
    local what="$1" found="$2"
    if [ -n "$found" ]; then
        echo "== $what" >&2
        echo "$found" >&2
        fail=1
    fi
}

# An 8-bit constant named as a reference type (…Type, …RefType, kType…, or
# an ObjectType member's own name) set to a number: that is a second home for an ObjectType code.
report "object-type code defined outside base/object_types.h (use ObjectType::)" \
    "$(code_lines '^base/object_types\.h$' |
        grep -P 'constexpr\s+(std::)?uint8_t\s+(k\w*(Type|RefType)\w*|kType\w*|k(Player|ComputerManager|Scout|Coach|Physio|Agent|Chairman|Fixture|Club|Stadium|City|Country|Tactic|UserManager|CommercialManager|Public|Loan|Cup|Competition\w*|Finance|Supporters))\s*=\s*\d+\s*;')"

# The names the type codes had before they got their home.
report "old local name of an object-type code" \
    "$(code_lines '^scripts/' |
        grep -P '\b(ObjectRef::kType\w+|kChairmanType|kTypeChairman|kChairmanRefType|kClubInboxType|kClubSpeakerType|kNewsType|kNewsSenderType|kGeneralNewsType|kTypeGeneralNews|kTypeNoEntity|kOffer(29|3[0-3]|60)|kCompetition2)\b')"

# A reference built or compared with a bare type code.
report "bare object-type code in a reference (use ObjectType::)" \
    "$(code_lines '^(tests|fuzz)/' |
        grep -P '^[^:]+:\d+:.*?(ObjectRef(\s+\w+)?\s*[({][^;{}()]*,\s*([1-9]|[1-6][0-9])\s*[)}]|\.type\s*[!=]=\s*([1-9]|[1-6][0-9])\b)')"

# A span of game time written as its number of minutes.
# Tests may still write a span in minutes; no other file may name one.
report "span of minutes defined outside base/time_units.h (use kMinutesPer...)" \
    "$(code_lines '^base/time_units\.h$' |
        grep -P "^[^:]+:\d+:\s*(inline\s+|static\s+)*constexpr\s[^=]*=\s*(1440|10080|20160|43200|525600|524160|527040)u?\s*;")"
report "span of minutes written as a number (use kMinutesPer...)" \
    "$(code_lines '^(base/time_units\.h|tests/)' |
        grep -P "^[^:]+:\d+:.*?(?<![\w.'])(1440|10080|20160|43200|525600|524160|527040)u?(?![\w.'])")"

# A transfer status bit written as a number.
report "transfer status bit written as a number (use kStatus...)" \
    "$(code_lines '^(people/transfer_status\.h|tests/)' |
        grep -P '(transferStatus|[sS]tatus)\s*&\s*\(?\s*(0x[0-9A-Fa-f]+|\d+)u?\b|SetStatus\(\w+,\s*\d+')"

if [ "$fail" -ne 0 ]; then
    echo "check-codes: give the code above its one home's name" >&2
    exit 1
fi
echo "check-codes: every code is defined once"
