"""The checker of students' programs (docs/checker.md), cut into modules by job."""
