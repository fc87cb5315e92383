"""Compares two figure files of `make bench` (the JSON lines figures.py writes)
and names every figure that moved past its noise.

  python3 bench/compare.py BEFORE AFTER

A figure's noise is the spread of its runs in each file (from its lowest to its
highest run). It counts as moved when the two spreads do not overlap: every
run of one file lies above every run of the other. Every goal is an upper
bound, so a figure that went up got worse. A figure in only one of the files
is named too.

Exit status: 0 when nothing moved, 1 when a figure moved or is in only one
file, 2 when a file cannot be read.
"""
import json
import sys


class CompareError(Exception):
    pass


def read_figures(path: str) -> dict:
    """The figures of one file by name; lines without a figure (the run's
    first line) are skipped."""
    figures = {}
    try:
        with open(path) as f:
            for number, line in enumerate(f, 1):
                if not line.strip():
                    continue
                try:
                    entry = json.loads(line)
                except ValueError as e:
                    raise CompareError(f"{path}:{number}: not a JSON line: {e}")
                if "figure" not in entry:
                    continue
                runs = entry.get("runs") or [entry.get("value")]
                if not all(isinstance(r, (int, float)) for r in runs):
                    raise CompareError(f"{path}:{number}: the runs of `{entry['figure']}` are not numbers")
                figures[entry["figure"]] = {"value": entry.get("value"), "runs": runs,
                                            "unit": entry.get("unit", "")}
    except OSError as e:
        raise CompareError(f"cannot read {path}: {e}")
    return figures


def number(value: float) -> str:
    return f"{value:.4g}"


def shown(figure: dict) -> str:
    unit = figure["unit"]
    return number(figure["value"]) + (unit if unit in ("", "x") else " " + unit)


def spread(runs: list) -> str:
    low, high = number(min(runs)), number(max(runs))
    return low if low == high else f"{low} to {high}"


def compare(before: dict, after: dict) -> list:
    """One line for each figure that moved or is in only one file, in the
    order of `after` (then those only in `before`)."""
    lines = []
    for name, new in after.items():
        old = before.get(name)
        if old is None:
            lines.append(f"{name}: only in the second file ({shown(new)})")
            continue
        if min(new["runs"]) > max(old["runs"]):
            direction = "up (worse)"
        elif max(new["runs"]) < min(old["runs"]):
            direction = "down (better)"
        else:
            continue
        lines.append(
            f"{name}: {direction}, {shown(old)} to {shown(new)}"
            f" (runs {spread(old['runs'])} against {spread(new['runs'])})"
        )
    for name, old in before.items():
        if name not in after:
            lines.append(f"{name}: only in the first file ({shown(old)})")
    return lines


def main(argv: list) -> int:
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        before, after = read_figures(argv[0]), read_figures(argv[1])
    except CompareError as e:
        print(f"compare.py: {e}", file=sys.stderr)
        return 2
    lines = compare(before, after)
    for line in lines:
        print(line)
    if not lines:
        print(f"no figure moved past its noise ({len(after)} figures)")
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
