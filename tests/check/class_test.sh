#!/usr/bin/env bash
# A class checked as a teacher checks one, one case a test:
#   jobs     six programs, --jobs 1 and --jobs 4: the same verdicts, points
#            and results in the same order, the reference's runs once for
#            the class, a progress line for each program
#   results  the same class with a course's file: the points of a program
#            exact, equivalent, wrong after a resize, leaking GDI objects,
#            crashing and not building, read back from --json and --csv;
#            --gradescope of one program; the class's page, a row each
#   refused  a course's file with a mistake, --jobs out of range and a
#            results file in no folder: one line and exit code 2, before
#            any program is checked
#
#   class_test.sh SOURCE_DIR BUILD_DIR CASE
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
cd "$scratch" || exit 1
# 60 ticks keep every verdict (the resize at tick 20, the crash at 50) and
# take a fifth of the time.
class=()
for s in gridspin_chains gridspin_round gridspin_centred gridspin_leak gridspin_crash gridspin_bkmode; do
  class+=("$students/$s/main.c")
done
cat >course.toml <<'COURSE'
# Points for every exercise; gridspin's own key by key over them.
[points]
builds = 1
equivalent = 4
exact = 2
timer = 1
centred = 2

[points.gridspin]
no_gdi_left = 1
COURSE
case $case in
jobs)
  # A stand-in reference that counts its runs.
  mkdir programs
  printf '#!/bin/sh\necho run >>"%s/runs"\nexec "%s/programs/gridspin"\n' "$scratch" "$build" \
    >programs/gridspin
  chmod +x programs/gridspin
  for jobs in 1 4; do
    rm -f runs
    TRANSFORM_CHECK_PROGRAMS=$scratch/programs check --ticks 60 --jobs $jobs --report r \
      --json $jobs.json gridspin "${class[@]}" >out$jobs 2>err$jobs
    echo "--jobs $jobs: exit code $?"
    cat out$jobs err$jobs
    # The reference: its start, a run a size, a run a size again to the
    # frames of each of the two programs whose frames differ, and one more
    # a size to the worst frame of gridspin_centred, which is not its first.
    runs=$(wc -l <runs)
    [[ $runs == 9 ]] || fail "--jobs $jobs: the reference ran $runs times, expected 9"
    [[ $(grep -c '^transform-check: \[[1-6]/6\] gridspin_' err$jobs) == 6 ]] ||
      fail "--jobs $jobs: not a progress line for each of the six"
  done
  # The same lines but for the seconds each program took.
  for jobs in 1 4; do
    sed -E 's/\([0-9.]+ s\)//; s/^(gridspin_[a-z]+ +[a-z ]+ +[0-9/]+) +[0-9.]+/\1/' out$jobs >lines$jobs
  done
  diff lines1 lines4 || fail "--jobs 4 printed other verdicts or another order than --jobs 1"
  "$python" - 1.json 4.json <<'READ' || fail "the JSON of --jobs 1 and 4 differ"
import json, sys
one, four = (json.load(open(p)) for p in sys.argv[1:])
for p in one["programs"] + four["programs"]:
    p.pop("seconds")
assert one == four, (one, four)
print([(p["program"], p["verdict"]) for p in four["programs"]])
READ
  ;;
results)
  check --ticks 60 --course course.toml --json r.json --csv r.csv --report r gridspin \
    "${class[@]}" >out 2>err
  status=$?
  cat out
  [[ $status == 2 ]] || fail "exit code $status, expected 2 (one does not build)"
  "$python" - <<'READ' || fail "the results read back are not the class's"
import csv, json, re
data = json.load(open("r.json"))
rows = list(csv.DictReader(open("r.csv", newline="")))
expected = [  # program, verdict, level, points, criteria met
    ("gridspin_chains", "exact", "pass", 11, "builds equivalent exact timer centred no_gdi_left"),
    ("gridspin_round", "equivalent", "pass", 9, "builds equivalent timer centred no_gdi_left"),
    ("gridspin_centred", "differs", "fail", 3, "builds timer no_gdi_left"),
    ("gridspin_leak", "exact", "pass", 10, "builds equivalent exact timer centred"),
    ("gridspin_crash", "fails", "fail", 1, "builds"),
    ("gridspin_bkmode", "not judged", "error", 0, ""),
]
assert data["course"] == "course.toml", data["course"]
for p, row, (name, verdict, level, points, met) in zip(data["programs"], rows, expected):
    got = (p["program"], p["verdict"], p["level"], p["points"], p["max_points"],
           " ".join(s["criterion"] for s in p["scores"] if s["points"]))
    assert got == (name, verdict, level, points, 11, met), got
    assert (row["program"], row["verdict"], float(row["points"])) == (name, verdict, points), row
    assert p["seconds"] > 0 and float(row["seconds"]) > 0, (p, row)
    assert p["report"] == "r/%s/index.html" % name, p["report"]
assert len(data["programs"]) == len(rows) == 6
round_, centred, leak = data["programs"][1], data["programs"][2], data["programs"][3]
assert round_["frames"] == 126 and round_["differing"] == 126 and round_["beyond"] == 0, round_
assert round_["worst_frame"]["thumbnail"].endswith("-worst.png"), round_
assert centred["beyond"] > 0 and centred["first_difference"].startswith("first segment"), centred
assert centred["reason"].startswith("784x561: differs:"), centred
assert "GDI objects" in leak["remarks"][0] and rows[3]["no_gdi_left"] == "0", (leak, rows[3])
assert data["programs"][5]["reason"].startswith("does not build:"), data["programs"][5]
# The class's page: a row a program, in the order given, each linked to its
# page; a small picture for those with a frame that differs.
page = open("r/index.html").read()
rows = page.split("<tr>")[2:]
assert [re.search(r">(gridspin_\w+)</a>", r).group(1) for r in rows] == [e[0] for e in expected]
for r, e in zip(rows, expected):
    assert "href='%s/index.html'" % e[0] in r and ">%s</td>" % e[1] in r, r
    assert ("<img" in r) == (e[0] in ("gridspin_round", "gridspin_centred")), r
for r in data["programs"]:
    worst = r["worst_frame"]
    if worst:
        assert open("r/%s/%s" % (r["folder"], worst["thumbnail"]), "rb").read(8) == b"\x89PNG\r\n\x1a\n"
    assert open("r/%s/index.html" % r["folder"]).read().startswith("<!DOCTYPE html>")
READ
  grep -Eq "^gridspin_centred +differs +3/11 +[0-9.]+ +first segment" out ||
    fail "the table lacks gridspin_centred's points and seconds"
  check --ticks 60 --course course.toml --gradescope results.json --report one gridspin \
    "$students/gridspin_centred/main.c" >/dev/null
  "$python" - <<'READ' || fail "results.json is not Gradescope's form"
import json
r = json.load(open("results.json"))
assert r["score"] == 3, r
assert [(t["name"], t["score"], t["max_score"]) for t in r["tests"]] == [
    ("builds", 1, 1), ("equivalent", 0, 4), ("exact", 0, 2), ("timer", 1, 1), ("centred", 0, 2),
    ("no_gdi_left", 1, 1)], r["tests"]
assert "first segment missing" in r["tests"][1]["output"], r["tests"][1]
READ
  ;;
refused)
  printf '[points]\nexact = 2\nexcat = 1\n' >typo.toml
  printf '[points]\nexact = -2\n' >negative.toml
  printf '[points]\nexact = [\n' >broken.toml
  while IFS='|' read -r args expected; do
    # shellcheck disable=SC2086
    output=$(check $args gridspin "$students/gridspin_chains/main.c" 2>&1)
    status=$?
    [[ $status == 2 ]] || fail "$args: exit code $status, expected 2"
    [[ $(wc -l <<<"$output") == 1 && $output == "transform-check: $expected"* ]] ||
      fail "$args: not the one line '$expected': $output"
  done <<'CASES'
--course typo.toml|--course typo.toml: points.excat: not a criterion or an exercise; known: builds,
--course negative.toml|--course negative.toml: points.exact = -2: give points as a number from 0
--course broken.toml|--course broken.toml: not TOML:
--course none.toml|--course none.toml: no such file
--jobs 0|--jobs '0': give a whole number from 1 to 256
--jobs many|--jobs 'many': give a whole number from 1 to 256
--json none/r.json|--json none/r.json: no folder
--csv .|--csv .: a folder; give a file
CASES
  [[ ! -e check-report ]] || fail "a refused check made a report folder"
  ;;
*)
  echo "unknown case $case"
  exit 2
  ;;
esac
exit $failed
