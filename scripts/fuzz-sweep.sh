#!/usr/bin/env bash
# Runs the libFuzzer targets of a -DVARNOK_FUZZ=ON build (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer), each for a while from a
# fresh corpus seeded with its seed inputs and regression cases (the list the
# build writes to <build>/fuzz/seeds/<target>.txt), and prints each target's
# executions and outcome. A target that reports a fault, a timeout or runs out
# of memory fails the sweep; its input is kept under <build>/fuzz-sweep/.
#
#   scripts/fuzz-sweep.sh [-d BUILD_DIR] [-t SECONDS] [-j PARALLEL] [-k] [TARGET...]
#
# Defaults: build-fuzz, 60 seconds a target, 2 targets at once, every target.
# -k keeps the corpus an earlier sweep grew, so a second sweep goes deeper.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=60
parallel=2
keep=0
while getopts "d:t:j:k" option; do
    case $option in
        d) build=$OPTARG ;;
        t) seconds=$OPTARG ;;
        j) parallel=$OPTARG ;;
        k) keep=1 ;;
        *) echo "usage: $0 [-d BUILD_DIR] [-t SECONDS] [-j PARALLEL] [-k] [TARGET...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
out="$build/fuzz-sweep"
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export VARNOK_SAMPLE_DATA="$PWD/$build/sample"

# Copies a target's seeds (files, folders and patterns) into its corpus.
seed() {
    local target=$1 corpus=$2 line path file n=0
    mkdir -p "$corpus"
    while IFS= read -r line; do
        [ -z "$line" ] && continue
        for path in $line; do
            while IFS= read -r -d '' file; do
                n=$((n + 1))
                cp "$file" "$corpus/$n-$(basename "$file" | tr ' ' '_')"
            done < <(find "$path" -type f -print0)
        done
    done < "$build/fuzz/seeds/$target.txt"
}

run() {
    local target=$1
    local program="$build/fuzz/fuzz_$target"
    local corpus="$out/corpus/$target" artifacts="$out/artifacts/$target/"
    [ "$keep" = 1 ] || rm -rf "$corpus"
    rm -rf "$artifacts"
    mkdir -p "$artifacts"
    if [ ! -x "$program" ]; then
        echo "$target: no program $program" > "$out/$target.result"
        return
    fi
    IFS=$'\n' seed "$target" "$corpus"
    "$program" "$corpus" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts" > "$out/$target.log" 2>&1
    local status=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$target.log" | grep -o '[0-9]*$' | tail -1)
    if [ $status -eq 0 ]; then
        echo "$target ${runs:-?} clean" > "$out/$target.result"
    else
        echo "$target ${runs:-?} FAULT (status $status, see $out/$target.log)" > "$out/$target.result"
    fi
}

for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    run "$target" &
done
wait

failed=0
printf '%-32s %12s  %s\n' target executions outcome
for target in "${targets[@]}"; do
    read -r name runs outcome < "$out/$target.result"
    printf '%-32s %12s  %s\n' "$name" "$runs" "$outcome"
    [ "${outcome%% *}" = clean ] || failed=1
done
exit $failed
