"""The one error a check ends with when the program cannot be checked."""


class Failure(Exception):
    """The sources did not build, or the program did not run."""
