#!/usr/bin/env bash
# One row of the checker's .exe tables: a Windows program checked under
# Wine, with the exit code and the text the checker must give, and for one
# whose screenshot equals no frame the report folder's pictures and page.
#
#   check_exe_test.sh SOURCE_DIR BUILD_DIR EXERCISE PROGRAM CODE EXPECTED
#
# PROGRAM is a student's main.c, built here as a 32-bit Windows program
# with the float rules the windows preset uses (SSE2 arithmetic instead of
# x87's 80-bit registers, no contraction, no straight-line vectoriser), or
# any other file, which is given to the checker as NAME.exe. The Wine
# prefix comes from TRANSFORM_CHECK_WINE_PREFIX, as the suite sets it.
set -uo pipefail
top=$1 build=$2 exercise=$3 program=$4 code=$5 expected=$6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [[ $program == *.c ]]; then
  exe=$scratch/$(basename "$(dirname "$program")").exe
  i686-w64-mingw32-gcc -std=gnu11 -O2 -msse2 -mfpmath=sse -ffp-contract=off -fno-fast-math \
    -fno-tree-slp-vectorize -mwindows -static "$program" -o "$exe" -lm || exit 1
else
  exe=$scratch/$(basename "${program%.exe}").exe
  cp "$program" "$exe"
fi
export TRANSFORM_CHECK_PROGRAMS=$build/programs
output=$(PYTHONPATH=$top/tools/check "$top/tools/check/python" -B -m transform_check --seconds 2 --report "$scratch/r" \
         "$exercise" "$exe")
status=$?
echo "$output"
failed=0
if [[ $status != "$code" ]]; then
  echo "FAIL: exit code $status, expected $code"
  failed=1
fi
# EXPECTED is a pattern: * stands for the figures that vary from run to run.
if [[ $output != *$expected* ]]; then
  printf 'FAIL: the output lacks:\n%s\n' "$expected"
  failed=1
fi
# A screenshot that equals no frame is in the report beside the closest
# (one that only shows the wrong rate has none to show).
if [[ $code == 1 && $output == *"equals no reference"* ]]; then
  for file in index.html "*-screenshot.png" "*-reference.png" "*-diff.png"; do
    compgen -G "$scratch/r/$file" >/dev/null || { echo "FAIL: the report lacks $file"; failed=1; }
  done
fi
exit $failed
