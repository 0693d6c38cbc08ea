#!/usr/bin/env bash
# Fails when a C++ source file does not follow .clang-format. Installs
# Debian's clang-format when it is missing. With --fix, formats the files.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends clang-format
fi
if [ "${1:-}" = "--fix" ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 -n 50 clang-format -i
    exit 0
fi
# One clang-format per core: the check is a share of CI's time on two cores.
git ls-files -z '*.cpp' '*.h' | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run --Werror
