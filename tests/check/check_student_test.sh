#!/usr/bin/env bash
# One row of the students' table: the checker's exit code, the text it must
# print, and for a program whose frames differ beyond the tolerance the
# report folder's pictures and page.
#
#   check_student_test.sh SOURCE_DIR BUILD_DIR EXERCISE SOURCE CODE EXPECTED
set -uo pipefail
top=$1 build=$2 exercise=$3 source=$4 code=$5 expected=$6
report=$(mktemp -d)
trap 'rm -rf "$report"' EXIT
export TRANSFORM_CHECK_PROGRAMS=$build/programs
export PKG_CONFIG_PATH=$build/sdk/tree/lib/pkgconfig
output=$(PYTHONPATH=$top/tools/check "$top/tools/check/python" -B -m transform_check --report "$report/r" "$exercise" "$source")
status=$?
echo "$output"
failed=0
if [[ $status != "$code" ]]; then
  echo "FAIL: exit code $status, expected $code"
  failed=1
fi
expected=$(printf '%b' "$expected")
# The expected text may hold * for any text.
if [[ $output != *$expected* ]]; then
  printf 'FAIL: the output lacks:\n%s\n' "$expected"
  failed=1
fi
# A program whose frames are beyond the tolerance has them in its report.
if [[ $output == *"beyond the tolerance"* ]]; then
  for file in index.html 784x561-student.png 784x561-reference.png 784x561-diff.png; do
    alt=${file/784x561/584x561}
    [[ -s $report/r/$file || -s $report/r/$alt ]] || { echo "FAIL: the report lacks $file"; failed=1; }
  done
fi
exit $failed
