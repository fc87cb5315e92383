"""bench/compare.py on small figure files, and the figure lines figures.py
writes for it."""
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stdout
from pathlib import Path

BENCH = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(BENCH))
sys.path.insert(0, str(BENCH / "lib"))

import compare  # noqa: E402
import figures  # noqa: E402

RUN_LINE = {"run": "2026-12-31T04:00:00Z", "machine": "m", "load_average": 0.1}


def figure(name, value, runs, unit="x"):
    return {"figure": name, "value": value, "unit": unit, "goal": 1.25, "met": value <= 1.25,
            "runs": runs, "medians": {}}


class CompareTest(unittest.TestCase):
    def write(self, entries):
        f = tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False)
        self.addCleanup(os.unlink, f.name)
        with f:
            for e in entries:
                f.write((e if isinstance(e, str) else json.dumps(e)) + "\n")
        return f.name

    def run_compare(self, before, after):
        out = io.StringIO()
        with redirect_stdout(out):
            status = compare.main([self.write(before), self.write(after)])
        return status, out.getvalue()

    def test_names_the_figures_that_moved_past_their_spread(self):
        # (case, before runs, after runs, the line expected or None)
        cases = [
            ("same runs", [1.0, 1.1, 1.2], [1.0, 1.1, 1.2], None),
            ("median moved inside the spread", [1.0, 1.1, 1.4], [1.2, 1.3, 1.35], None),
            ("spreads touch", [1.0, 1.1, 1.2], [1.2, 1.3, 1.4], None),
            ("every run higher", [1.0, 1.1, 1.2], [1.21, 1.3, 1.4], "up (worse)"),
            ("every run lower", [1.5, 1.6, 1.7], [1.0, 1.1, 1.2], "down (better)"),
            ("one run each, changed", [539.4], [539.5], "up (worse)"),
            ("one run each, same", [74.6], [74.6], None),
        ]
        for case, old, new, expected in cases:
            with self.subTest(case):
                status, out = self.run_compare(
                    [RUN_LINE, figure("fig", sorted(old)[len(old) // 2], old)],
                    [RUN_LINE, figure("fig", sorted(new)[len(new) // 2], new)],
                )
                if expected is None:
                    self.assertEqual(status, 0, out)
                    self.assertIn("no figure moved past its noise (1 figures)", out)
                else:
                    self.assertEqual(status, 1, out)
                    self.assertTrue(out.startswith(f"fig: {expected}, "), out)

    def test_names_only_the_moved_figure_among_several(self):
        status, out = self.run_compare(
            [figure("a", 1.1, [1.0, 1.2]), figure("b", 2.0, [1.9, 2.1]), figure("gone", 1.0, [1.0])],
            [figure("a", 1.1, [1.05, 1.15]), figure("b", 2.5, [2.4, 2.6]), figure("new", 3.0, [3.0])],
        )
        self.assertEqual(status, 1)
        self.assertEqual(
            out.splitlines(),
            [
                "b: up (worse), 2x to 2.5x (runs 1.9 to 2.1 against 2.4 to 2.6)",
                "new: only in the second file (3x)",
                "gone: only in the first file (1x)",
            ],
        )

    def test_unreadable_files_are_an_error(self):
        good = self.write([figure("a", 1.0, [1.0])])
        for case, path in [
            ("missing file", "/nonexistent/figures.jsonl"),
            ("not JSON", self.write(["{not json"])),
            ("runs not numbers", self.write([figure("a", 1.0, ["fast"])])),
        ]:
            with self.subTest(case):
                err = io.StringIO()
                with redirect_stdout(io.StringIO()):
                    sys.stderr, saved = err, sys.stderr
                    try:
                        status = compare.main([good, path])
                    finally:
                        sys.stderr = saved
                self.assertEqual(status, 2)
                self.assertIn("compare.py: ", err.getvalue())


class FigureLinesTest(unittest.TestCase):
    """The runs figures.py records are the figure as each run gave it."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.out = os.path.join(self.dir.name, "figures.jsonl")

    def figures_cli(self, *args):
        env = dict(os.environ, TOVANEL_BENCH_FIGURES=self.out)
        subprocess.run([sys.executable, str(BENCH / "lib" / "figures.py"), *args], env=env,
                       check=True, stdout=subprocess.DEVNULL)
        with open(self.out) as f:
            return [json.loads(line) for line in f]

    def test_gbench_ratio_keeps_each_repetition(self):
        def rep(name, i, t):
            return {"name": name, "run_name": name, "run_type": "iteration", "repetition_index": i,
                    "real_time": t, "cpu_time": t, "time_unit": "us"}

        def median(name, t):
            return {"name": name + "_median", "run_name": name, "run_type": "aggregate",
                    "aggregate_name": "median", "real_time": t, "cpu_time": t, "time_unit": "us"}

        results = os.path.join(self.dir.name, "bench.json")
        with open(results, "w") as f:
            json.dump({"benchmarks": [
                rep("A", 1, 300), rep("A", 0, 200), rep("B", 0, 100), rep("B", 1, 200),
                rep("C", 0, 100), rep("C", 1, 100),
                median("A", 250), median("B", 150), median("C", 100),
            ]}, f)
        [line] = self.figures_cli("gbench-ratio", results, "  a against b and c", "A", "B+C", "2")
        self.assertEqual(line["figure"], "a against b and c")
        self.assertEqual(line["value"], 1.0)
        self.assertEqual(line["runs"], [1.0, 1.0])  # 200/(100+100), 300/(200+100)
        self.assertEqual(line["goal"], 2.0)
        self.assertTrue(line["met"])

    def test_samples_ratio_pairs_the_runs_taken_together(self):
        a, b = (os.path.join(self.dir.name, n) for n in ("a", "b"))
        Path(a).write_text("110\n330\n220\n")
        Path(b).write_text("100\n300\n200\n")
        [line] = self.figures_cli("samples-ratio", "memory", "KiB", "1.10", "console", a, "floor", b)
        self.assertEqual([round(r, 6) for r in line["runs"]], [1.1, 1.1, 1.1])
        self.assertEqual(line["medians"], {"console": 220.0, "floor": 200.0, "unit": "KiB"})

    def test_nothing_is_written_without_the_variable(self):
        env = {k: v for k, v in os.environ.items() if k != "TOVANEL_BENCH_FIGURES"}
        subprocess.run([sys.executable, str(BENCH / "lib" / "figures.py"), "limit", "size", "5",
                        "KB", "6"], env=env, check=True, cwd=self.dir.name, stdout=subprocess.DEVNULL)
        self.assertEqual(os.listdir(self.dir.name), [])


if __name__ == "__main__":
    unittest.main()
