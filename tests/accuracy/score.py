#!/usr/bin/env python3
"""Runs a host over a set of events and scores its answers against the set's truth.csv.

    score.py HOST SET [-v] [--readme FILE [--write]]

Prints the accuracy table in Markdown and exits 0 when every row meets its bar, 1 when one falls short. Errors are in
percent of the line's length. With --readme, FILE's table is held against this one, and --write puts this one there.
"""
import argparse
import concurrent.futures
import csv
import json
import math
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# row: (share of events that must be right, median error, 90th-percentile error)
BARS = {
    "two-ended": (1.0, 0.1, 0.3),
    "single-ended": (0.95, 0.5, 2.5),
    # A teed line: the spur's load is not described, so the two ends do not see one current.
    "teed two-ended": (1.0, 0.1, 0.3),
    "teed single-ended": (0.95, 0.5, 2.5),
    # Faults through 8 to 60 Ohm. From one end the source behind the far end is assumed, which limits the answer.
    "resistive two-ended": (1.0, 0.1, 0.3),
    "resistive single-ended": (0.9, 1.5, 5.0),
    "radial": (0.9, 1.5, 4.0),
    "reclosing": (1.0, None, None),
    "no-location": (1.0, None, None),
}
TITLES = {
    "two-ended": "from both ends, clocks up to 1.5 s apart",
    "single-ended": "from one end",
    "teed two-ended": "teed line, from both ends",
    "teed single-ended": "teed line, from one end",
    "resistive two-ended": "through 8 to 60 Ohm, from both ends",
    "resistive single-ended": "through 8 to 60 Ohm, from one end",
    "radial": "radial 20 kV feeder",
}
SUPPORT_FILES = ["TalvenTextPool.txt", "DiaSign.txt", "DiaPrMsg.txt", "DiaFilt.bin"]
TABLE_START, TABLE_END = "<!-- ./dev accuracy writes this table -->", "<!-- end of the table -->"
HOST_SECONDS = 60


def diagnose(host, batch_file, records):
    """The host's `key: value` lines, or None when it failed."""
    with tempfile.TemporaryDirectory() as home:
        for name in SUPPORT_FILES:
            if (host.parent / name).exists():
                shutil.copy(host.parent / name, home)
        settings = (host.parent / "Diagnose.ini").read_text("latin-1")
        settings = re.sub(r"(?m)^BatchFileName=.*$", lambda _: f"BatchFileName={batch_file}", settings)
        pathlib.Path(home, "Diagnose.ini").write_text(settings, "latin-1")
        try:
            run = subprocess.run([host, "--home", home, *records], capture_output=True, timeout=HOST_SECONDS)
        except subprocess.TimeoutExpired:
            return None
    lines = run.stdout.decode(errors="replace").splitlines()
    return dict(line.split(": ", 1) for line in lines if ": " in line) if run.returncode == 0 else None


def conductors(text):
    found = set(re.findall(r"L[123]|E", text))
    return found - {"E"} if len(found) == 4 else found


def runs_of(event, folder, line):
    """(row, records) for each way in which the event is handed to the host; line is the rows' prefix."""
    records = sorted(folder.glob(f"{event['event']}_?.dat"))
    if event["kind"] in ("behind", "steady"):
        return [("no-location", records)]
    if len(records) == 2:
        runs = [(line + "two-ended", records), (line + "single-ended", records[:1])]
    else:
        runs = [("radial", records)]
    return runs + [("reclosing", records)] * (event["kind"] == "reclosed")


def judge(row, event, answer):
    """(right, distance error); the error is None where the row has none and infinite where no distance came."""
    located = answer is not None and "distance_km" in answer
    error = None
    row = row.split()[-1]
    if BARS[row][1]:
        error = math.inf
        if located:
            found, true, length = float(answer["distance_km"]), float(event["distance_km"]), float(event["line_km"])
            # With both records the leading statement may be either end's.
            error = min(abs(found - t) for t in [true] + [length - true] * (row == "two-ended")) / length * 100
    if answer is None:
        return False, error
    if row == "no-location":
        return not located, None
    if row == "reclosing":
        return bool(re.search(r"(?<!un)success\w* auto-?reclos", answer.get("conclusion", ""), re.I)), None
    named = conductors(answer.get("phases", "")) == conductors(event["phases"])
    return named and (error is None or error < 10), error


def row_prefixes(root):
    """The rows of a line with a spur (a section off the route between its ends) or of resistive faults stand apart."""
    networks = json.loads((root / "networks.json").read_text()) if (root / "networks.json").exists() else {}
    return {name: "teed " if "earthing_ohm" not in net and any(s["name"] == "S5" for s in net["sections"])
            else "resistive " if "ohms" in net else "" for name, net in networks.items()}


def score(host, root, verbose):
    """{row: [(right, error)]} in the order of truth.csv; the runs go side by side."""
    prefix, runs = row_prefixes(root), []
    with open(root / "truth.csv", newline="") as truth:
        for event in csv.DictReader(truth):
            batch_file = root / event["network"] / "description/load.txt"
            for row, records in runs_of(event, root / event["network"], prefix.get(event["network"], "")):
                runs.append((row, event, batch_file, records))
    jobs = int(os.environ.get("JOBS") or os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        answers = list(pool.map(lambda run: diagnose(host, run[2], run[3]), runs))
    results = {}
    for (row, event, _, _), answer in zip(runs, answers):
        right, error = judge(row, event, answer)
        results.setdefault(row, []).append((right, error))
        if verbose and (not right or (error or 0) > (BARS[row][2] or 0)):
            print(f"{row} {event['network']}/{event['event']}: expected {event['phases']} {event['distance_km']}, "
                  f"got {answer}", file=sys.stderr)
    return results


def verdict(row, rows):
    """(right, median, p90, worst, whether the row meets its bar); the errors are None for rows without distances."""
    share, median_bar, p90_bar = BARS[row]
    right = sum(r[0] for r in rows)
    holds = right >= share * len(rows)
    if not median_bar:
        return right, None, None, None, holds
    errors = sorted(r[1] for r in rows)
    median, p90 = statistics.median(errors), errors[math.ceil(0.9 * len(errors)) - 1]
    return right, median, p90, errors[-1], holds and median <= median_bar and p90 <= p90_bar


def percent(value):
    """Two significant digits, so that the table reads at a glance."""
    if value is None:
        return ""
    if math.isinf(value):
        return "no distance"
    rounded = float(f"{value:.2g}")
    decimals = max(0, 1 - math.floor(math.log10(rounded))) if rounded > 0 else 0
    return f"{rounded:.{decimals}f} %"


def share_text(share):
    return "all" if share == 1 else f"{share:.0%}".replace("%", " %")


def table(results):
    lines = ["| | faults | phases right | median error | nine in ten within | worst "
             "| its bar: right, median, nine in ten | met |", "|---|---|---|---|---|---|---|---|"]
    short = []
    for row, title in TITLES.items():
        if row not in results:
            continue
        right, median, p90, worst, holds = verdict(row, results[row])
        share, median_bar, p90_bar = BARS[row]
        bar = f"{share_text(share)}, {median_bar:g} %, {p90_bar:g} %"
        lines.append(f"| {title} | {len(results[row])} | {right} | {percent(median)} | {percent(p90)} | "
                     f"{percent(worst)} | {bar} | {'yes' if holds else '**no**'} |")
        short += [title] * (not holds)
    clauses = []
    if "no-location" in results:
        right, *_, holds = verdict("no-location", results["no-location"])
        total = len(results["no-location"])
        # A host that failed gave no location either, but no diagnosis.
        clauses.append(f"None of the {total} events without a fault on the line got a location" if right == total else
                       f"{right} of the {total} events without a fault on the line were diagnosed without a location")
        short += ["events without a fault"] * (not holds)
    if "reclosing" in results:
        right, *_, holds = verdict("reclosing", results["reclosing"])
        total = len(results["reclosing"])
        clauses.append(f"{'all' if right == total else f'{right} of the'} {total} reclosing cycles were named as such")
        short += ["reclosing cycles"] * (not holds)
    lines.append("")
    if clauses:
        lines.append(", and ".join(clauses) + ".")
    lines.append("Every row meets its bar." if not short else f"Short of the bar: {', '.join(short)}.")
    return "\n".join(lines) + "\n", not short


def held_against(readme, text, write):
    """Writes text between the README's markers, or says when the README shows something else."""
    content = readme.read_text()
    start, end = content.find(TABLE_START), content.find(TABLE_END)
    if start < 0 or end < start:
        sys.exit(f"{readme} lacks the lines {TABLE_START} and {TABLE_END}")
    start += len(TABLE_START) + 1
    if content[start:end] == text:
        return
    if write:
        readme.write_text(content[:start] + text + content[end:])
        print(f"{readme} shows this table now.", file=sys.stderr)
    else:
        print(f"{readme} shows other figures; ./dev accuracy --readme puts these there.", file=sys.stderr)


def main():
    cli = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    cli.add_argument("host", type=pathlib.Path)
    cli.add_argument("set", type=pathlib.Path)
    cli.add_argument("-v", action="store_true", help="list the events that are wrong or beyond the bar")
    cli.add_argument("--readme", type=pathlib.Path, help="a Markdown file that shows the table between its markers")
    cli.add_argument("--write", action="store_true", help="put the table into the --readme file")
    args = cli.parse_args()
    if args.write and not args.readme:
        cli.error("--write needs --readme")
    results = score(args.host.resolve(), args.set.resolve(), args.v)
    if not results:
        sys.exit(f"{args.set} holds no event")
    text, holds = table(results)
    print(text, end="")
    if args.readme:
        held_against(args.readme, text, args.write)
    return 0 if holds else 1


if __name__ == "__main__":
    sys.exit(main())
