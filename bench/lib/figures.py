"""Turns measurements into the figures `make bench` prints: a ratio of two
medians measured in the same run, the medians beside it, and whether the goal
is met.

  figures.py gbench-ratio JSON LABEL NUM DEN [GOAL]
      NUM and DEN name Google Benchmark runs ("BM_A/1"), several joined with
      "+" to add their times. Each run's median is taken in the run's own
      measure: wall time for a run that asked for real time, otherwise the
      CPU time of its thread (which other load on the machine does not swell).
  figures.py gbench-counter JSON LABEL RUN COUNTER [MAX]
      The median of a user counter of one run.
  figures.py samples-ratio LABEL UNIT GOAL NAME_A FILE_A NAME_B FILE_B
      FILE_A and FILE_B hold one measurement a line; the ratio is
      median(A) / median(B).
  figures.py limit LABEL VALUE UNIT GOAL
      One figure against an upper bound.

GOAL and MAX may be "-" for none. Every goal is an upper bound.

With TOVANEL_BENCH_FIGURES naming a file, each figure is also appended to it as
one JSON line: {"figure", "value", "unit", "goal", "met", "runs", "medians"}.
"runs" holds the figure as each run gave it (the ratio of the runs measured
together, or of the same repetition of each case), so that bench/compare.py
can tell a move from the figure's own spread.
"""
import json
import os
import statistics
import sys

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class FigureError(Exception):
    pass


def verdict(value: float, goal: str, unit: str = "x") -> str:
    if goal == "-":
        return ""
    met = "met" if value <= float(goal) else "NOT met"
    return f" (goal <= {goal}{unit}: {met})"


def load_runs(path: str) -> dict:
    """Median of each run: its "median" aggregate, or its only entry. Each
    keeps its repetitions, in order, under "repetitions"."""
    try:
        with open(path) as f:
            benchmarks = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError) as e:
        raise FigureError(f"cannot read benchmark results {path}: {e}")
    runs = {}
    repetitions = {}
    for b in benchmarks:
        full_name = b.get("run_name", b["name"])
        name = full_name.removesuffix("/real_time")
        b["measure"] = "real_time" if name != full_name else "cpu_time"
        if b.get("error_occurred"):
            raise FigureError(f"{name} failed: {b.get('error_message', '')}")
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("run_type") != "aggregate":
            repetitions.setdefault(name, []).append(b)
        if b.get("run_type") == "aggregate" or name not in runs:
            runs[name] = b
    for name, run in runs.items():
        reps = sorted(repetitions.get(name, []), key=lambda r: r.get("repetition_index", 0))
        run["repetitions"] = reps or [run]
    return runs


def run_of(runs: dict, name: str) -> dict:
    if name not in runs:
        raise FigureError(f"no results for {name} (have: {', '.join(sorted(runs))})")
    return runs[name]


def time_ns(run: dict, measure: str) -> float:
    return run[measure] * TO_NS[run["time_unit"]]


def nanoseconds(runs: dict, name: str) -> float:
    run = run_of(runs, name)
    return time_ns(run, run["measure"])


def repetition_times(runs: dict, name: str) -> list:
    run = run_of(runs, name)
    return [time_ns(r, run["measure"]) for r in run["repetitions"]]


def paired_ratios(tops: list, bottoms: list) -> list:
    """The ratio of each pair of runs (the i-th of each side)."""
    return [t / b for t, b in zip(tops, bottoms) if b]


def record(figure: str, value: float, unit: str, goal: str, runs: list, medians: dict) -> None:
    """Appends the figure to the file TOVANEL_BENCH_FIGURES names, if any."""
    path = os.environ.get("TOVANEL_BENCH_FIGURES")
    if not path:
        return
    line = {
        "figure": figure.strip(),
        "value": value,
        "unit": unit,
        "goal": None if goal == "-" else float(goal),
        "met": None if goal == "-" else value <= float(goal),
        "runs": runs,
        "medians": medians,
    }
    try:
        with open(path, "a") as f:
            f.write(json.dumps(line) + "\n")
    except OSError as e:
        raise FigureError(f"cannot write the figures to {path}: {e}")


def show_time(ns: float) -> str:
    for unit in ("s", "ms", "us"):
        if ns >= TO_NS[unit]:
            return f"{ns / TO_NS[unit]:.1f} {unit}"
    return f"{ns:.1f} ns"


def gbench_ratio(path: str, label: str, num: str, den: str, goal: str = "-") -> str:
    runs = load_runs(path)

    def side(expr: str):
        names = expr.split("+")
        times = [nanoseconds(runs, n) for n in names]
        shown = " + ".join(
            f"{n} {show_time(t)}{'' if runs[n]['measure'] == 'real_time' else ' CPU'}"
            for n, t in zip(names, times)
        )
        return sum(times), shown

    top, top_shown = side(num)
    bottom, bottom_shown = side(den)
    ratio = top / bottom

    def per_repetition(expr: str) -> list:
        times = [repetition_times(runs, n) for n in expr.split("+")]
        return [sum(t) for t in zip(*times)]

    record(label, ratio, "x", goal, paired_ratios(per_repetition(num), per_repetition(den)),
           {"numerator_ns": top, "denominator_ns": bottom})
    return f"{label}: {ratio:.2f}x{verdict(ratio, goal)}; medians {top_shown} against {bottom_shown}"


def gbench_counter(path: str, label: str, name: str, counter: str, limit: str = "-") -> str:
    run = run_of(load_runs(path), name)
    if counter not in run:
        raise FigureError(f"{name} has no counter {counter}")
    value = float(run[counter])
    record(label, value, "", limit, [float(r.get(counter, value)) for r in run["repetitions"]],
           {counter: value})
    return f"{label}: {value:g}{verdict(value, limit, '')}; median of {name} {counter}"


def read_samples(path: str) -> list:
    try:
        with open(path) as f:
            samples = [float(line) for line in f if line.strip()]
    except (OSError, ValueError) as e:
        raise FigureError(f"cannot read the measurements in {path}: {e}")
    if not samples:
        raise FigureError(f"no measurements in {path}")
    return samples


def samples_ratio(label, unit, goal, name_a, file_a, name_b, file_b) -> str:
    a, b = read_samples(file_a), read_samples(file_b)
    ma, mb = statistics.median(a), statistics.median(b)
    ratio = ma / mb
    record(label, ratio, "x", goal, paired_ratios(a, b), {name_a: ma, name_b: mb, "unit": unit})
    return (
        f"{label}: {ratio:.2f}x{verdict(ratio, goal)}; medians {name_a} {ma:.1f} {unit}, "
        f"{name_b} {mb:.1f} {unit} ({len(a)} and {len(b)} runs; "
        f"{name_a} {min(a):.1f} to {max(a):.1f}, {name_b} {min(b):.1f} to {max(b):.1f})"
    )


def limit(label: str, value: str, unit: str, goal: str) -> str:
    record(label, float(value), unit, goal, [float(value)], {})
    return f"{label}: {float(value):g} {unit}{verdict(float(value), goal, ' ' + unit)}"


COMMANDS = {
    "gbench-ratio": (gbench_ratio, (4, 5)),
    "gbench-counter": (gbench_counter, (4, 5)),
    "samples-ratio": (samples_ratio, (7, 7)),
    "limit": (limit, (4, 4)),
}


def main(argv: list) -> int:
    if not argv or argv[0] not in COMMANDS:
        print(__doc__, file=sys.stderr)
        return 2
    command, (least, most) = COMMANDS[argv[0]]
    if not least <= len(argv) - 1 <= most:
        print(f"figures.py {argv[0]}: wrong number of arguments", file=sys.stderr)
        return 2
    try:
        print(command(*argv[1:]))
    except FigureError as e:
        print(f"figures.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
