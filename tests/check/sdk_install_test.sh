#!/usr/bin/env bash
# The installed SDK builds a C and a C++ program through its pkg-config
# file, and both run headless on the virtual clock: the C one's frame is
# its memory device context's picture, the C++ one loops on PeekMessage and
# Sleep for five ticks. The installed checker, outside the tree and with
# none of the tree's settings, finds the reference beside it, the SDK's
# pkg-config file in its prefix and the exercises' table inside itself.
#
#   sdk_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
here=$2/tests/check/sdk
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
libdir=$(find "$scratch/prefix" -name transform-exercises-sdk.pc -printf '%h\n' | head -1)
export PKG_CONFIG_PATH=$libdir
flags=$(pkg-config --cflags --libs transform-exercises-sdk)
[[ $flags == *-ffp-contract=off* ]] || { echo "the flags lack -ffp-contract=off: $flags"; exit 1; }
cc -std=c11 -Wall -Wextra -Wpedantic -Werror "$here/student.c" -o "$scratch/c-student" $flags
c++ -std=c++20 -Wall -Wextra -Wpedantic -Werror "$here/student.cpp" -o "$scratch/cpp-student" $flags
export PLATFORM_BACKEND=headless
PLATFORM_SCRIPT="capture $scratch/c.png" "$scratch/c-student"
[[ -s $scratch/c.png ]] || { echo "the C program's frame was not captured"; exit 1; }
PLATFORM_SCRIPT="ticks 5" "$scratch/cpp-student"
# winapi.h on its own is C11.
echo '#include <winapi.h>' | cc -std=c11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c - \
  -I"$scratch/prefix/include/transform-exercises-sdk"
echo "both programs built and ran"
checked=$(cd "$scratch" && env -u TRANSFORM_CHECK_PROGRAMS -u PKG_CONFIG_PATH -u PYTHONPATH \
  "$scratch/prefix/bin/transform-check" --ticks 20 gridspin "$2/tests/check/students/gridspin_chains/main.c")
echo "$checked"
[[ $checked == *"784x561: exact over all 23 frames"* && -s $scratch/check-report/index.html ]] ||
  { echo "the installed checker did not find the program exact"; exit 1; }
# A class of two side by side: the workers start from the one file too.
checked=$(cd "$scratch" && env -u TRANSFORM_CHECK_PROGRAMS -u PKG_CONFIG_PATH -u PYTHONPATH \
  "$scratch/prefix/bin/transform-check" --ticks 20 --jobs 2 --report class gridspin \
  "$2/tests/check/students/gridspin_chains/main.c" "$2/tests/check/students/gridspin_getdc/main.c")
echo "$checked"
grep -Eq "^gridspin_getdc +exact +10/10 " <<<"$checked" && [[ -s $scratch/class/index.html ]] ||
  { echo "the installed checker did not check the class side by side"; exit 1; }
