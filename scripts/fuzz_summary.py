#!/usr/bin/env python3
"""Sums up the fuzzing logs that scripts/fuzz_run.sh left in BUILD/fuzz-logs:
per target the CPU time, the executions, the coverage of the last run and the
size of the checked-in corpus, as the rows of the table in RELIABILITY.md.

    scripts/fuzz_summary.py [BUILD]     (build-fuzz by default)
"""
import pathlib
import re
import sys

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-fuzz")
root = pathlib.Path(__file__).resolve().parent.parent
totals = {}
for log in sorted((build / "fuzz-logs").glob("*.log")):
    target = re.sub(r"-\d{8}-\d{6}\.log$", "", log.name)
    text = log.read_text(errors="replace")
    row = totals.setdefault(target, {"runs": 0, "cpu": 0.0, "execs": 0, "cov": "", "ft": "", "findings": 0})
    row["runs"] += 1
    for user, system in re.findall(r"cpu_seconds: ([\d.]+) user ([\d.]+) system", text):
        row["cpu"] += float(user) + float(system)
    for execs in re.findall(r"stat::number_of_executed_units: (\d+)", text):
        row["execs"] += int(execs)
    # The last status line of the run (the merge writes a log of its own):
    # "DONE" when the run ended by itself, a "pulse" or "NEW" line when it
    # was interrupted after its processor time.
    status = re.findall(r"^#\d+\s+\w+\s+cov: (\d+) ft: (\d+) ", text, re.M)
    if status:
        row["cov"], row["ft"] = status[-1]
    row["findings"] += len(re.findall(r"^==\d+==\s*ERROR|^SUMMARY: ", text, re.M))

print("| target | runs | CPU seconds | executions | cov | ft | corpus files | reports |")
print("|---|---|---|---|---|---|---|---|")
for target, row in sorted(totals.items()):
    corpus = root / "fuzz" / "corpus" / target
    files = len(list(corpus.iterdir())) if corpus.is_dir() else 0
    print(f"| {target} | {row['runs']} | {row['cpu']:.1f} | {row['execs']} | {row['cov']} | {row['ft']} | {files} | {row['findings']} |")
