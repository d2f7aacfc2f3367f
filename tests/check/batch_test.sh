#!/usr/bin/env bash
# A batch runs the reference once a size for all its programs, not once a
# program: the reference is a stand-in that logs each run and hands it to
# the real program. Two right programs and one wrong, checked side by
# side (the default --jobs): the table has all three, and the reference runs five times: once for the trace of its start
# (its timer, pens and brushes), once a size for the fingerprints, and once
# more a size for the wrong one's differing frames.
#
#   batch_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
top=$1 build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/programs"
cat >"$scratch/programs/gridspin" <<STAND_IN
#!/usr/bin/env bash
echo run >>"$scratch/runs"
exec "$build/programs/gridspin"
STAND_IN
chmod +x "$scratch/programs/gridspin"
export TRANSFORM_CHECK_PROGRAMS=$scratch/programs
export PKG_CONFIG_PATH=$build/sdk/tree/lib/pkgconfig
students=$top/tests/check/students
output=$(PYTHONPATH=$top/tools/check "$top/tools/check/python" -B -m transform_check --ticks 100 --report "$scratch/r" gridspin \
  "$students/gridspin_chains/main.c" "$students/gridspin_getdc/main.c" \
  "$students/gridspin_badge/main.c")
status=$?
echo "$output"
failed=0
[[ $status == 1 ]] || { echo "FAIL: exit code $status, expected 1"; failed=1; }
# A row: the program, its verdict, its points, its seconds, its first difference.
for row in "gridspin_chains +exact +10/10 +[0-9.]+ *$" "gridspin_getdc +exact +10/10 +[0-9.]+ *$" \
           "gridspin_badge +differs +4/10 +[0-9.]+ +first segment not in the reference"; do
  grep -Eq "^$row" <<<"$output" || { echo "FAIL: the table lacks: $row"; failed=1; }
done
runs=$(wc -l <"$scratch/runs")
[[ $runs == 5 ]] || { echo "FAIL: the reference ran $runs times, expected 5"; failed=1; }
exit $failed
