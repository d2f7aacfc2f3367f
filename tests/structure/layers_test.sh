#!/usr/bin/env bash
# The layer's stack, held to what docs/architecture.md draws: every file of a
# folder in platform/ depends, directly or through other headers, only on
# headers of that folder and of the folders below it. The compiler's own
# dependency list (-MM) is the judge, so an include that arrives through
# another header counts as much as one written out.
#
#   layers_test.sh COMPILER SOURCE_DIR
set -euo pipefail
compiler=$1
platform=$2/platform

# What each folder may depend on besides itself, bottom to top. Nothing
# here may name a folder above its own line.
declare -A may=(
  [include]=""
  [core]="include"
  [raster]=""
  [capture]="core raster include"
  [backend]="core raster include"
  [gdi32]="backend core raster include"
  [user32]="gdi32 capture backend core raster include"
  [session]="user32 gdi32 capture backend core raster include"
  [headless]="backend core raster include"
  [sdl2]="backend core raster include"
  [web]="capture backend core raster include"
  [process]="session user32 gdi32 capture headless sdl2 web backend core raster include"
)

failures=0
checked=0
for folder in "$platform"/*/; do
  area=$(basename "$folder")
  if [[ ! -v may[$area] ]]; then
    echo "platform/$area/: a folder with no place in the stack (add it to ${0##*/})"
    failures=$((failures + 1))
    continue
  fi
  allowed=" $area ${may[$area]} "
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    # -MG takes headers it cannot find (SDL's, for one) as given: only our
    # own are judged.
    deps=$("$compiler" -std=c++20 -x c++ -MM -MG -I"$platform" -I"$platform/include" "$file" |
      tr -d '\\' | tr ' ' '\n' | grep -F "$platform/" || true)
    for dep in $deps; do
      relative=${dep#"$platform"/}
      [[ $relative == */* ]] || continue
      needed=${relative%%/*}
      if [[ $allowed != *" $needed "* ]]; then
        echo "platform/${file#"$platform"/} depends on platform/$relative, above it in the stack"
        failures=$((failures + 1))
      fi
    done
  done < <(find "$folder" -name '*.cpp' -print0 -o -name '*.h' -print0)
done

if ((checked == 0)); then
  echo "no files found under $platform"
  exit 1
fi
((failures == 0)) || exit 1
