#!/usr/bin/env bash
# No two files of the layer call each other in a circle: the calls between
# its source files, read from their object files, make a graph with no
# strongly connected component of more than one file. A file that two
# others call back and forth is a shared core wanting a file of its own.
#
# An object's undefined function symbols are resolved to the object that
# defines them: to the one strong definition, or else to the one object
# that has a weak one (an inline function emitted in every file that uses
# it is that file's own code and makes no edge). Only calls count: the
# layer's state is defined at the top (process/context.cpp) and read from
# every area, which is the stack as it is meant to be, not a circle.
#
#   call_circles_test.sh NM OBJECT...
# The objects are a target's ($<TARGET_OBJECTS:platform>); each is named by
# its path after the target's CMakeFiles/NAME.dir/, less the ".o".
set -euo pipefail
nm=$1
shift
(($#)) || { echo "no object files given"; exit 1; }

symbols=$(mktemp)
trap 'rm -f "$symbols"' EXIT
for object in "$@"; do
  name=${object##*.dir/}
  name=${name%.o}
  name=${name#./}
  # POSIX format: "NAME TYPE [VALUE SIZE]", one symbol a line, names mangled
  # (so without spaces).
  "$nm" -P "$object" | awk -v file="$name" '{ print file, $1, $2 }'
done >"$symbols"

awk '
  { files[$1] = 1 }
  # Functions only: T and W defined here, U used from elsewhere.
  $3 == "T" { strong[$2] = $1; next }
  $3 == "W" { if (!($2 in weak)) weak[$2] = $1; else if (weak[$2] != $1) weak[$2] = ""; next }
  $3 == "U" { uses[++used] = $1 " " $2 }
  END {
    n = 0
    for (f in files) node[++n] = f
    for (i = 1; i <= n; ++i) index_of[node[i]] = i
    for (u = 1; u <= used; ++u) {
      split(uses[u], part, " ")
      from = part[1]; symbol = part[2]
      to = (symbol in strong) ? strong[symbol] : ((symbol in weak) ? weak[symbol] : "")
      if (to == "" || to == from) continue
      a = index_of[from]; b = index_of[to]
      if (!((a, b) in reach)) { reach[a, b] = 1; example[a, b] = symbol; ++edges }
    }
    # A layer whose files call nothing of each other is a misread of nm.
    if (edges == 0) { print "no calls between the files found in " n " objects"; exit 1 }
    # Which file reaches which (Warshall): a few dozen files, so the cube
    # is small.
    for (k = 1; k <= n; ++k)
      for (i = 1; i <= n; ++i)
        if ((i, k) in reach)
          for (j = 1; j <= n; ++j)
            if ((k, j) in reach) reach[i, j] = 1
    # A circle is every file that reaches a file and is reached from it.
    for (i = 1; i <= n; ++i) {
      if (i in placed) continue
      members = node[i]; count = 1
      for (j = 1; j <= n; ++j)
        if (j != i && ((i, j) in reach) && ((j, i) in reach)) {
          members = members "\n" node[j]; placed[j] = 1; ++count
        }
      if (count > 1) circle[++circles] = members
    }
    failed = 0
    for (c = 1; c <= circles; ++c) {
      m = split(circle[c], list, "\n")
      # Sorted by name, so that a circle is spelt one way.
      for (i = 2; i <= m; ++i)
        for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
      spelt = list[1]
      for (i = 2; i <= m; ++i) spelt = spelt " " list[i]
      failed = 1
      print "files that call each other in a circle: " spelt
      for (i = 1; i <= m; ++i)
        for (j = 1; j <= m; ++j)
          if (i != j && ((index_of[list[i]], index_of[list[j]]) in example))
            print "  " list[i] " calls " list[j] " (" example[index_of[list[i]], index_of[list[j]]] ")"
    }
    exit failed
  }
' "$symbols" | { command -v c++filt >/dev/null && c++filt || cat; }
