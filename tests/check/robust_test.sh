#!/usr/bin/env bash
# The checker against programs and users that do what a check does not
# expect, one case a test:
#   loud      a right program printing 96 MB and 48 MB at every start is
#             exact, and the checker stays small (its peak, in KiB, from
#             the rusage of the processes it waited for)
#   gone      a program that removes the folder it runs in fails, and the
#             batch goes on to the next program and its table
#   together  two checks started at once in one folder each finish with
#             a report of its own
#   ticks     --ticks 5000 on a right program is exact; -5, 0 and abc are
#             refused with one line and exit code 2
#
#   robust_test.sh SOURCE_DIR BUILD_DIR CASE
set -uo pipefail
top=$1 build=$2 case=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TRANSFORM_CHECK_PROGRAMS=$build/programs
export PKG_CONFIG_PATH=$build/sdk/tree/lib/pkgconfig
export PYTHONPATH=$top/tools/check
python=$top/tools/check/python
students=$top/tests/check/students
check() { "$python" -B -m transform_check "$@"; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }
has() { [[ $1 == *"$2"* ]] || fail "the output lacks: $2"; }
cd "$scratch" || exit 1
case $case in
loud)
  peak=$("$python" -c '
import resource, subprocess, sys
code = subprocess.run(sys.argv[1:], stdout=open("out", "w")).returncode
print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
' "$python" -B -m transform_check gridspin "$students/gridspin_loud/main.c")
  output=$(<out)
  echo "$output"
  echo "exit code and peak (KiB): $peak"
  read -r status kib <<<"$peak"
  [[ $status == 0 ]] || fail "exit code $status, expected 0"
  has "$output" "784x561: exact over all 403 frames"
  (( kib < 200000 )) || fail "the checker's peak is $kib KiB"
  ;;
gone)
  output=$(check gridspin "$students/gridspin_gone/main.c" "$students/gridspin_chains/main.c" 2>&1)
  status=$?
  echo "$output"
  [[ $status == 1 ]] || fail "exit code $status, expected 1"
  grep -Eq "^gridspin_gone +fails +1/10 +[0-9.]+ +the student's program's files went missing" \
    <<<"$output" || fail "the table lacks gridspin_gone's row"
  grep -Eq "^gridspin_chains +exact +10/10 " <<<"$output" || fail "the table lacks gridspin_chains's row"
  [[ $output != *Traceback* ]] || fail "a traceback"
  ;;
together)
  check --ticks 60 gridspin "$students/gridspin_chains/main.c" >one 2>&1 &
  first=$!
  check --ticks 60 gridspin "$students/gridspin_crash/main.c" >two 2>&1
  status=$?
  wait "$first"
  first_status=$?
  cat one two
  [[ $first_status == 0 && $status == 1 ]] || fail "exit codes $first_status and $status, expected 0 and 1"
  for report in check-report check-report-2; do
    [[ -s $report/index.html ]] || fail "no $report/index.html"
  done
  pages=$(cat check-report*/index.html)
  [[ $(grep -l gridspin_chains check-report*/index.html | wc -l) == 1 ]] ||
    fail "not one page for gridspin_chains"
  [[ $(grep -l gridspin_crash check-report*/index.html | wc -l) == 1 ]] ||
    fail "not one page for gridspin_crash"
  has "$(cat one two)" "check-report is another check's while it runs; this report: check-report-2"
  [[ $pages == *"crashed with SIGSEGV"* ]] || fail "the crash is on neither page"
  ;;
ticks)
  output=$(check --ticks 5000 gridspin "$students/gridspin_chains/main.c" 2>&1)
  status=$?
  echo "$output"
  [[ $status == 0 ]] || fail "--ticks 5000: exit code $status, expected 0"
  has "$output" "784x561: exact over all 5003 frames"
  for ticks in -5 0 abc; do
    output=$(check --ticks="$ticks" gridspin "$students/gridspin_chains/main.c" 2>&1)
    status=$?
    echo "$output"
    [[ $status == 2 ]] || fail "--ticks $ticks: exit code $status, expected 2"
    [[ $output == "transform-check: --ticks '$ticks': give a whole number from 1 to 5000" ]] ||
      fail "--ticks $ticks: not the one line"
  done
  ;;
*)
  fail "no case $case"
  ;;
esac
exit $failed
