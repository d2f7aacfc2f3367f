#!/usr/bin/env bash
# Every C and C++ file of the tree is as clang-format leaves it, by the
# committed .clang-format. The students' programs the checker is tried on
# are written as students write, and stay as they are.
#
#   format_test.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
cd "$2"
command -v "$clang_format" >/dev/null || { echo "$clang_format: not installed (Debian's package clang-format)"; exit 1; }

unformatted=()
while IFS= read -r -d '' file; do
  "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(find . \( -path ./build -o -path ./.git -o -path ./tests/check/students -o -name node_modules \) -prune \
              -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if ((${#unformatted[@]})); then
  printf '%s: not as clang-format leaves it\n' "${unformatted[@]#./}"
  echo "Mend with: clang-format -i FILE..."
  exit 1
fi
