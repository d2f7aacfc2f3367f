"""The figures of a check besides its lines: what the results files, the
points and the class's page read, so that none of them parses the words
the terminal shows."""

from __future__ import annotations

from collections.abc import Sequence
from dataclasses import dataclass, field
from typing import Optional


@dataclass(frozen=True)
class SizeFigures:
    """The frames of one size compared."""

    size: str  # "784x561"
    frames: int  # the reference's frames compared
    differing: int  # frames that are not the reference's, pixel for pixel
    beyond: int  # of those, frames beyond the drawing tolerance
    beyond_from_resize: int  # frames beyond it from the resize's on
    worst: Optional[int] = None  # the frame with the most pixels differing
    worst_name: str = ""  # that frame as the verdict names it
    worst_pixels: int = 0
    thumbnail: str = ""  # its small picture in the report folder, when one was made


@dataclass(frozen=True)
class Facts:
    """What a check of sources found, beyond its verdict."""

    sizes: Sequence[SizeFigures] = ()
    timers: Sequence[int] = ()  # the student's timers' periods, from SetTimer
    reference_timers: Sequence[int] = ()
    remarks: Sequence[str] = field(default_factory=list)  # the remarks' lines

    def worst(self) -> Optional[SizeFigures]:
        """The size whose worst frame has the most pixels differing."""
        sizes = [s for s in self.sizes if s.worst is not None]
        return max(sizes, key=lambda s: s.worst_pixels) if sizes else None
