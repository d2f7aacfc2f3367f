"""The report folder: only a new, empty or marked one is taken; a marked
one has its files replaced; one another check holds is not shared."""

import os
import tempfile
import unittest

from transform_check.report import MARK, NotAReportFolder, claim_report


class ReportFolderTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.TemporaryDirectory()
        self.addCleanup(self.top.cleanup)
        self.said = []
        here = os.getcwd()
        self.addCleanup(os.chdir, here)
        os.chdir(self.top.name)

    def claim(self, path):
        return claim_report(path, self.said.append)

    def test_taken_or_refused(self):
        def marked():
            os.makedirs("old/sub")
            for name in (MARK, "index.html", "sub/x.png"):
                with open(os.path.join("old", name), "w"):
                    pass
            return "old"

        def notes():
            os.mkdir("notes")
            with open("notes/mine.txt", "w") as f:
                f.write("my notes")
            return "notes"

        def here():
            with open("mine.txt", "w") as f:
                f.write("mine")
            return "."

        def a_file():
            with open("report.txt", "w") as f:
                f.write("text")
            return "report.txt"

        def empty():
            os.mkdir("empty")
            return "empty"

        def marked_link():
            os.mkdir("linked")
            with open("target", "w"):
                pass
            os.symlink(os.path.abspath("target"), "linked/" + MARK)
            return "linked"

        for name, make, taken in [
            ("a marked folder has its files replaced", marked, True),
            ("an empty folder is taken", empty, True),
            ("a missing folder is made", lambda: "new/report", True),
            ("a folder of the user's files is refused", notes, False),
            (". with the user's files is refused", here, False),
            ("a file is refused", a_file, False),
            ("a mark that is a link is not a mark", marked_link, False),
        ]:
            with self.subTest(name):
                os.chdir(tempfile.mkdtemp(dir=self.top.name))
                path = make()
                before = sorted(os.walk(path)) if os.path.isdir(path) else None
                if taken:
                    with self.claim(path) as report:
                        self.assertEqual(report.path, path)
                        self.assertEqual(os.listdir(path), [MARK])
                else:
                    with self.assertRaises(NotAReportFolder) as refused:
                        self.claim(path)
                    self.assertIn("not a report folder the checker made; give another or "
                                  "remove it", str(refused.exception))
                    self.assertNotIn("\n", str(refused.exception))
                    self.assertEqual(sorted(os.walk(path)) if before is not None else None,
                                     before)
                    self.assertFalse(os.path.lexists(os.path.join(path, MARK))
                                     and not os.path.islink(os.path.join(path, MARK)))

    def test_the_default_while_another_check_holds_it(self):
        with self.claim(None) as first, self.claim(None) as second:
            self.assertEqual((first.path, second.path), ("check-report", "check-report-2"))
            self.assertEqual(self.said, ["check-report is another check's while it runs; "
                                         "this report: check-report-2"])
        # Once both have ended, the default is free again and replaced.
        with open("check-report/index.html", "w"):
            pass
        with self.claim(None) as third:
            self.assertEqual(third.path, "check-report")
            self.assertEqual(os.listdir("check-report"), [MARK])


if __name__ == "__main__":
    unittest.main()
