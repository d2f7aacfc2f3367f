#!/usr/bin/env bash
# The maps of the tree hold every folder: each folder and script at the top
# of the checkout has a row in docs/architecture.md's "Where things are", and
# each folder of tests/ a row in docs/testing.md's table of suites. A row is
# a table line whose first cell names the path in backquotes (`web/`, `run`).
#
#   map_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# The names in the first cells of a page's tables.
first_cells() {
  awk -F'|' '/^\|/ { print $2 }' "$1" | grep -o '`[^`]*`' | tr -d '`'
}

# What the checkout holds: the tracked files where git knows them, so that
# build output and a user's captures are not counted.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tracked() { git ls-files; }
else
  tracked() { find . \( -name build -o -name node_modules -o -name .git \) -prune -o -type f -print | sed 's|^\./||'; }
fi

missing=0
need() { # PAGE NAME
  if ! grep -qxF -- "$2" <<<"$3"; then
    echo "$1: no row for $2"
    missing=$((missing + 1))
  fi
}

rows=$(first_cells docs/architecture.md)
while IFS= read -r folder; do
  need docs/architecture.md "$folder/" "$rows"
done < <(tracked | grep / | cut -d/ -f1 | sort -u)
while IFS= read -r script; do
  [[ -x $script ]] && need docs/architecture.md "$script" "$rows"
done < <(tracked | grep -v / | sort -u)

rows=$(first_cells docs/testing.md)
while IFS= read -r folder; do
  need docs/testing.md "tests/$folder" "$rows"
done < <(tracked | grep '^tests/[^/]*/' | cut -d/ -f2 | sort -u)

((missing == 0))
