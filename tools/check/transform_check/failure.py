"""The one error a check ends with when the program cannot be checked or fails."""

# The exit codes a Failure gives: a program that ran and failed (crashed,
# hung, outran a limit) is judged wrong; one that cannot be run or built
# cannot be judged.
FAILED, NOT_JUDGED = 1, 2


class Failure(Exception):
    """The sources did not build, or the program did not run to its end."""

    def __init__(self, message: str, code: int = NOT_JUDGED) -> None:
        super().__init__(message)
        self.code = code
