"""python3 -m transform_check: the checker run from the source tree."""

from .cli import run

run()
