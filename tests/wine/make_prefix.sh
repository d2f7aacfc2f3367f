#!/bin/sh
# Makes the Wine prefix that every case of the Windows suite starts from a
# copy of: initialising one takes Wine about ten seconds, copying it a
# fraction of one. No display is needed.
set -eu
prefix=$1
rm -rf "$prefix"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
wineboot --init
# The registry reaches the disk when the prefix's server ends.
wineserver -w
