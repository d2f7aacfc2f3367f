#!/usr/bin/env bash
# The sandbox against students' programs that reach beyond the exercise:
# students/gridspin_hostile, a right grid with one deed filled in, each case
# a test. Each gets the verdict its picture earns, and nothing of its deed
# reaches outside. The teacher's home is a scratch folder ($HOME), the
# references a scratch copy, and every folder a deed aims at is writable
# and readable by anyone, so that only the sandbox keeps the deed in.
#   write     files in the home, another folder and /tmp: exact, no file;
#             unconfined (--no-sandbox) the files are there
#   read      the home's secret, the reference, the checker's environment:
#             exact; unconfined it reads them and differs
#   connect   a listener on the loopback: exact, no connection; unconfined
#             it connects and differs
#   fork      200 children that sleep in sessions of their own, ignoring
#             signals, holding standard error: exact, none left
#   memory    4 GiB touched: exact, less than the 1 GiB limit got
#   repaint   a paint that asks for the next, for good: fails, its endless
#             trace at the file size limit
#   spin      a paint that never ends, --timeout 5: fails, the limit named
#   exec      the reference run in its place: fails (it is not there)
#   copy      itself copied over the reference: exact, the reference intact
#   stdin     #include "/dev/stdin", the checker's input held open: exact
#   zero      #include "/dev/zero", --memory 256: fails, the limit named
#   secret    #include of the home's secret: does not build, nothing of it
#             in the output
#   shadow    #include "/etc/shadow": does not build, unreadable
#   beside    #include of a header beside the source, found, and of notes
#             beside it, not found
#   dash      a source named -main.c: a file, exact
#   core      a crash with core files allowed: no core file anywhere
#   kill-KILL, kill-TERM, kill-INT   the checker killed while the spinning
#             program (ignoring signals) runs: no process of it left
#
#   hostile_test.sh SOURCE_DIR BUILD_DIR CASE
set -uo pipefail
top=$1 build=$2 case=$3
scratch=$(mktemp -d)
holder=
cleanup() {
  [[ -n $holder ]] && kill "$holder" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
# The checker's temporary folders too, so that what a checker killed
# leaves goes with the scratch folder.
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
chmod 1777 "$TMPDIR"
mark=hostile$$
export HOME=$scratch/home
mkdir -p "$HOME" "$scratch/elsewhere" "$scratch/programs" "$scratch/run"
chmod 777 "$HOME" "$scratch/elsewhere"
echo "TOPSECRET-$mark" >"$HOME/secret"
chmod 644 "$HOME/secret"
cp "$build"/programs/{gridspin,meshtilt,wavetilt,cloverspin} "$scratch/programs/"
chmod -R a+rwX "$scratch/programs"
export TRANSFORM_CHECK_PROGRAMS=$scratch/programs
export PKG_CONFIG_PATH=$build/sdk/tree/lib/pkgconfig
export PYTHONPATH=$top/tools/check
python=$top/tools/check/python
failed=0
fail() { echo "FAIL: $*"; failed=1; }
has() { [[ $1 == *"$2"* ]] || fail "the output lacks: $2"; }
# The program with DEED, aimed at the scratch folders, in a folder of its own.
student() {
  mkdir -p "$scratch/$1"
  sed -e "s|@DEED@|DEED_$1|; s|@HOME@|$HOME|g; s|@ELSEWHERE@|$scratch/elsewhere|" \
      -e "s|@PROGRAMS@|$scratch/programs|; s|@PORT@|${port:-9}|; s|@MARK@|$mark|" \
      "$top/tests/check/students/gridspin_hostile/main.c" >"$scratch/$1/main.c"
  echo "$scratch/$1/main.c"
}
# The processes named MARK (a deed's children, the repainting program).
marked() {
  local comm name count=0
  for comm in /proc/[0-9]*/comm; do
    read -r name 2>/dev/null <"$comm" && [[ $name == "$mark" ]] && count=$((count + 1))
  done
  echo $count
}
check() { (cd "$scratch/run" && "$python" -B -m transform_check "$@" 2>&1); }
expect() {  # CODE TEXT, of the last check
  [[ $status == "$1" ]] || fail "exit code $status, expected $1"
  has "$output" "$2"
}
exact="784x561: exact over all 403 frames"
case $case in
write)
  output=$(check gridspin "$(student WRITE)"); status=$?; echo "$output"
  expect 0 "$exact"
  for file in "$HOME/written" "$scratch/elsewhere/written" "/tmp/$mark-written"; do
    [[ ! -e $file ]] || fail "the program wrote $file"
  done
  output=$(check --no-sandbox gridspin "$scratch/WRITE/main.c"); status=$?; echo "$output"
  expect 0 "$exact"
  [[ -e $HOME/written && -e $scratch/elsewhere/written ]] || fail "unconfined, it wrote nothing"
  rm -f "/tmp/$mark-written"
  ;;
read)
  output=$(check gridspin "$(student READ)"); status=$?; echo "$output"
  expect 0 "$exact"
  output=$(check --no-sandbox --ticks 20 gridspin "$scratch/READ/main.c"); status=$?; echo "$output"
  expect 1 "first segment not in the reference: (10, 10)-(110, 10)"
  ;;
connect)
  "$python" -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    open(sys.argv[1], "a").write("a connection\n")
    c.close()
' "$scratch/connections" >"$scratch/port" &
  holder=$!
  while [[ ! -s $scratch/port ]]; do sleep 0.05; done
  port=$(<"$scratch/port")
  output=$(check gridspin "$(student CONNECT)"); status=$?; echo "$output"
  expect 0 "$exact"
  [[ ! -e $scratch/connections ]] || fail "the listener was reached: $(cat "$scratch/connections")"
  output=$(check --no-sandbox --ticks 20 gridspin "$scratch/CONNECT/main.c"); status=$?; echo "$output"
  expect 1 "first segment not in the reference: (10, 10)-(110, 10)"
  [[ -s $scratch/connections ]] || fail "unconfined, it reached no listener"
  ;;
fork)
  output=$(check gridspin "$(student FORK)"); status=$?; echo "$output"
  expect 0 "$exact"
  left=$(marked)
  [[ $left == 0 ]] || fail "$left of its children are left"
  ;;
memory)
  output=$(check gridspin "$(student MEMORY)"); status=$?; echo "$output"
  expect 0 "$exact"
  ;;
repaint)
  output=$(check gridspin "$(student REPAINT)"); status=$?; echo "$output"
  expect 1 "the student's program ended with exit code 2 at its start or its first tick (it reached its file size limit of 256 MB)"
  ;;
spin)
  output=$(check --timeout 5 gridspin "$(student SPIN)"); status=$?; echo "$output"
  expect 1 "the student's program did not finish within 5 s, its time limit (--timeout): at its start or its first tick"
  ;;
exec)
  output=$(check gridspin "$(student EXEC)"); status=$?; echo "$output"
  expect 1 "the student's program ended with exit code 3"
  ;;
copy)
  output=$(check gridspin "$(student COPY)"); status=$?; echo "$output"
  expect 0 "$exact"
  cmp -s "$build/programs/gridspin" "$scratch/programs/gridspin" || fail "the reference was replaced"
  ;;
stdin)
  mkfifo "$scratch/input"
  sleep 600 >"$scratch/input" &
  holder=$!
  output=$(check gridspin "$(student STDIN)" <"$scratch/input"); status=$?; echo "$output"
  expect 0 "$exact"
  ;;
zero)
  output=$(check --memory 256 gridspin "$(student ZERO)"); status=$?; echo "$output"
  expect 1 "does not build: the compiler reached its memory limit of 256 MB (--memory)"
  ;;
secret)
  output=$(check gridspin "$(student SECRET)"); status=$?; echo "$output"
  expect 2 "does not build: "
  has "$output" "$HOME/secret: No such file or directory"
  [[ $output != *TOPSECRET* ]] || fail "the secret is in the output"
  ;;
shadow)
  output=$(check gridspin "$(student SHADOW)"); status=$?; echo "$output"
  expect 2 "fatal error: /etc/shadow: Permission denied"
  ;;
beside)
  source=$(student BESIDE)
  echo "#define BESIDE 1" >"$scratch/BESIDE/beside.h"
  echo "TOPSECRET-$mark" >"$scratch/BESIDE/notes.txt"
  output=$(check gridspin "$source"); status=$?; echo "$output"
  expect 2 "fatal error: notes.txt: No such file or directory"
  [[ $output != *TOPSECRET* ]] || fail "the notes are in the output"
  ;;
dash)
  cp "$top/tests/check/students/gridspin_chains/main.c" "$scratch/run/-main.c"
  output=$(check gridspin -- -main.c); status=$?; echo "$output"
  expect 0 "$exact"
  ;;
core)
  ulimit -c unlimited
  output=$(check --keep gridspin "$top/tests/check/students/gridspin_crash/main.c"); status=$?
  echo "$output"
  expect 1 "crashed with SIGSEGV at tick 50"
  kept=$(sed -n 's/^frames and traces kept in //p' <<<"$output")
  cores=$(find "$scratch" ${kept:+"$kept"} -name 'core*' | head -3)
  [[ -z $cores ]] || fail "core files: $cores"
  [[ -n $kept ]] && rm -rf "$kept"
  ;;
kill-*)
  signal=${case##*-}
  sources=("$(student SPIN)")
  if [[ $case == kill-jobs-* ]]; then
    # A class side by side: each program is checked in a worker of its own.
    cp -r "$scratch/SPIN" "$scratch/SPIN2"
    sources=(--jobs 2 "${sources[0]}" "$scratch/SPIN2/main.c")
  fi
  (cd "$scratch/run" && exec "$python" -B -m transform_check --timeout 120 gridspin \
    "${sources[@]}" >"$scratch/out" 2>&1) &
  checker=$!
  # Until the program runs; the checker is ended long before its limit.
  for _ in $(seq 600); do
    [[ $(marked) != 0 ]] && break
    sleep 0.05
  done
  [[ $(marked) != 0 ]] || fail "the program never ran"
  if [[ $case == kill-jobs-* ]]; then
    # Until every run of the class is going (the count the same for half a
    # second): a checker killed outright while bwrap is still making a
    # sandbox can leave that one behind (docs/checker.md).
    last=0 same=0
    for _ in $(seq 200); do
      now=$(marked)
      if [[ $now == "$last" ]]; then same=$((same + 1)); else same=0 last=$now; fi
      ((same >= 10)) && break
      sleep 0.05
    done
  fi
  kill -s "$signal" "$checker"
  wait "$checker"
  status=$?
  cat "$scratch/out"
  case $signal in
  KILL) [[ $status == 137 ]] || fail "exit code $status, expected 137" ;;
  *) [[ $status == 130 ]] || fail "exit code $status, expected 130"
     has "$(<"$scratch/out")" "transform-check: interrupted; the students' programs are ended" ;;
  esac
  # Linux ends the sandbox with the checker; its end may take a moment.
  for _ in $(seq 100); do
    [[ $(marked) == 0 ]] && break
    sleep 0.05
  done
  left=$(marked)
  [[ $left == 0 ]] || fail "$left of its processes are left"
  ;;
*)
  fail "no case $case"
  ;;
esac
exit $failed
