#!/usr/bin/env bash
# Fails when a code that has one home is written again elsewhere; the rules
# and the homes are in check_codes.py beside this script. It prints every
# offending line.
#
#   scripts/check-codes.sh [--root DIR]
set -uo pipefail
exec python3 "$(dirname "$0")/check_codes.py" "$@"
