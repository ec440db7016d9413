#!/usr/bin/env python3
"""Holds the accuracy table to its bars: score_test.py

A stand-in host answers from the truth of a small set of events, except where an answer is doctored, and the table
must show the row that the doctored answer moves out of its bar.
"""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCORER = pathlib.Path(__file__).resolve().parent / "score.py"

TRUTH = """network,event,kind,phases,distance_km,line_km
line,e01,fault,L1E,20,100
line,e02,fault,L2L3,70,100
line,e03,reclosed,L1E,40,100
line,e04,steady,,,100
radial,e01,fault,L1L2L3,5,16
"""

# Prints the answer of truth.csv: from A with one record, from B with two, and a three-phase fault with E. A doctored
# answer, keyed by "network/event/records", replaces keys of it; null leaves one out, and "fail" ends the run with 1.
STAND_IN = r"""#!/usr/bin/env python3
import csv, json, pathlib, re, sys
home, records = pathlib.Path(sys.argv[2]), [pathlib.Path(r) for r in sys.argv[3:]]
settings = (home / "Diagnose.ini").read_text()
network = pathlib.Path(re.search(r"(?m)^BatchFileName=(.*)$", settings)[1]).parent.parent
if sys.argv[1] != "--home" or not records or any(r.parent != network for r in records):
    sys.exit("not the description of the records")
event = records[0].name.split("_")[0]
truth = next(e for e in csv.DictReader(open(network.parent / "truth.csv"))
             if e["network"] == network.name and e["event"] == event)
answer = {"conclusion": "Fault inception and clearance by local breaker"}
if truth["kind"] == "reclosed":
    answer["conclusion"] = "Fault inception and clearance by local breaker with successful auto-reclosing"
if truth["kind"] in ("fault", "reclosed"):
    phases = re.findall(r"L[123]|E", truth["phases"])
    answer["phases"] = " ".join(phases + ["E"] * (len(phases) == 3))
    distance, length = float(truth["distance_km"]), float(truth["line_km"])
    answer["distance_km"] = f"{distance if len(records) == 1 else length - distance:.3f}"
doctored = json.loads((pathlib.Path(sys.argv[0]).parent / "doctored.json").read_text())
change = doctored.get(f"{network.name}/{event}/{len(records)}", {})
if change == "fail":
    sys.exit(1)
answer.update(change)
print("\n".join(f"{key}: {value}" for key, value in answer.items() if value is not None))
"""


class Scorer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        root = pathlib.Path(cls.scratch.name)
        cls.set = root / "events"
        for network, events in {"line": ["e01", "e02", "e03", "e04"], "radial": ["e01"]}.items():
            (cls.set / network / "description").mkdir(parents=True)
            for event in events:
                for end in "AB" if network == "line" else "A":
                    (cls.set / network / f"{event}_{end}.dat").touch()
        (cls.set / "truth.csv").write_text(TRUTH)
        (cls.set / "networks.json").write_text(json.dumps({"line": {"sections": [{"name": "S1"}]}}))
        cls.host = root / "bin" / "stand-in"
        cls.host.parent.mkdir()
        cls.host.write_text(STAND_IN)
        cls.host.chmod(0o755)
        (cls.host.parent / "Diagnose.ini").write_text("[Psd]\nBatchFileName=\n")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def score(self, doctored, *options):
        (self.host.parent / "doctored.json").write_text(json.dumps(doctored))
        run = subprocess.run([sys.executable, SCORER, self.host, self.set, *options], capture_output=True, text=True)
        return run.returncode, run.stdout, run.stderr

    def row(self, table, title):
        return next(line for line in table.splitlines() if line.startswith(f"| {title} |"))

    def test_true_answers_meet_every_bar(self):
        status, table, _ = self.score({})
        self.assertEqual(status, 0, table)
        self.assertEqual(self.row(table, "from both ends, clocks up to 1.5 s apart"), "| from both ends, clocks up to "
                         "1.5 s apart | 3 | 3 | 0 % | 0 % | 0 % | all, 0.1 %, 0.3 % | yes |")
        self.assertIn("| radial 20 kV feeder | 1 | 1 |", table)
        self.assertIn("None of the 1 events without a fault on the line got a location, and all 1 reclosing cycles "
                      "were named as such.\nEvery row meets its bar.\n", table)

    def test_a_doctored_answer_takes_its_row_out_of_its_bar(self):
        cases = [
            ("wrong phases from both ends", {"line/e02/2": {"phases": "L2 L3 E"}},
             "from both ends, clocks up to 1.5 s apart", "| 3 | 2 |"),
            ("a right phase 3 % off from one end", {"line/e01/1": {"distance_km": "23.000"}},
             "from one end", "| 3 | 3 | 0 % | 3.0 % | 3.0 % |"),
            ("no distance from both ends", {"line/e01/2": {"distance_km": None}},
             "from both ends, clocks up to 1.5 s apart", "| 3 | 2 | 0 % | no distance | no distance |"),
            ("the host failing", {"radial/e01/1": "fail"}, "radial 20 kV feeder", "| 1 | 0 |"),
        ]
        for what, doctored, title, figures in cases:
            with self.subTest(what):
                status, table, _ = self.score(doctored)
                self.assertEqual(status, 1, table)
                self.assertIn(figures, self.row(table, title))
                self.assertTrue(self.row(table, title).endswith("| **no** |"), table)
                self.assertTrue(table.endswith(f"Short of the bar: {title}.\n"), table)
                self.assertEqual(table.count("| yes |"), 2, table)

    def test_a_location_without_a_fault_or_an_unnamed_reclosing_falls_short(self):
        status, table, _ = self.score({"line/e04/2": {"distance_km": "50.000"},
                                       "line/e03/2": {"conclusion": "Fault with unsuccessful auto-reclosing"}})
        self.assertEqual(status, 1, table)
        self.assertIn("0 of the 1 events without a fault on the line were diagnosed without a location, and 0 of the 1 "
                      "reclosing cycles were named as such.\n"
                      "Short of the bar: events without a fault, reclosing cycles.\n", table)

    def test_puts_its_table_into_the_readme_and_says_when_the_readme_differs(self):
        readme = pathlib.Path(self.scratch.name, "README.md")
        markers = "<!-- ./dev accuracy writes this table -->\n", "<!-- end of the table -->\n"
        readme.write_text(f"# Accuracy\n{markers[0]}old\n{markers[1]}more\n")
        _, _, notice = self.score({}, "--readme", readme)
        self.assertIn("shows other figures", notice)
        self.assertIn("old", readme.read_text())

        _, table, _ = self.score({}, "--readme", readme, "--write")
        self.assertEqual(readme.read_text(), f"# Accuracy\n{markers[0]}{table}{markers[1]}more\n")
        self.assertEqual(self.score({}, "--readme", readme)[2], "")


if __name__ == "__main__":
    unittest.main()
