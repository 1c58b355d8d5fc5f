#!/usr/bin/env python3
"""Reads the results of one scripts/bench run in RESULTS (default
bench/results) and writes RESULTS/turns.csv (the data of the plot) and
RESULTS/summary.md (every figure as a ratio against its baseline, with the
goal and whether it was met, and the load average at the time).

  summarize.py [RESULTS]
"""

import json
import os
import re
import sys

KEY_COUNTS = [1000, 10000, 100000, 1000000]


def load(results, name):
    path = os.path.join(results, name)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def benchmarks(data):
    """name without the run options -> (real ms, cpu ms, counters)."""
    found = {}
    if not data:
        return found
    for run in data.get("benchmarks", []):
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = re.sub(r"/(min_time|iterations|real_time|manual_time)[^/]*", "", run["name"])
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
        found[name] = (run["real_time"] * scale, run["cpu_time"] * scale, run)
    return found


def context_load(data):
    if not data:
        return "?"
    loads = data.get("context", {}).get("load_avg", [])
    return " ".join(f"{x:.2f}" for x in loads) or "?"


def verdict(ok):
    if ok is None:
        return "not measured"
    return "met" if ok else "**missed**"


def ratio(a, b):
    return a / b if a is not None and b else None


def fmt(x, digits=2):
    return "—" if x is None else f"{x:.{digits}f}"


def turns(results, lines):
    data = load(results, "turn_bench.json")
    runs = benchmarks(data)
    names = (("first", "BM_LookupFirstTurn"), ("last", "BM_LookupLastTurn"),
             ("learn", "BM_LearningTurn"))
    rows = []
    for keys in KEY_COUNTS:
        row = {"keys": keys}
        for turn, name in names:
            run = runs.get(f"{name}/{keys}")
            if run:
                row[turn] = run[2]
        if len(row) == 4:
            row["file_bytes"] = int(row["first"].get("file_bytes", 0))
            rows.append(row)
    with open(os.path.join(results, "turns.csv"), "w") as f:
        f.write("#keys,file_bytes,first_ms,last_ms,floor_lookup_ms,first_ratio,last_ratio,"
                "learning_ms,floor_learning_ms,learning_ratio,"
                "first_cpu_ratio,last_cpu_ratio,learning_cpu_ratio\n")
        for r in rows:
            first, last, learn = r["first"], r["last"], r["learn"]
            # Each lookup has its own floor, timed beside it; the plot shows
            # their mean as the floor of an answer.
            floor_lookup = (first["floor_ms"] + last["floor_ms"]) / 2
            f.write(",".join(str(x) for x in [
                r["keys"], r["file_bytes"],
                f"{first['turn_ms']:.4f}", f"{last['turn_ms']:.4f}", f"{floor_lookup:.4f}",
                f"{first['ratio']:.3f}", f"{last['ratio']:.3f}",
                f"{learn['turn_ms']:.4f}", f"{learn['floor_ms']:.4f}", f"{learn['ratio']:.3f}",
                f"{first['cpu_ratio']:.3f}", f"{last['cpu_ratio']:.3f}",
                f"{learn['cpu_ratio']:.3f}",
            ]) + "\n")

    lines.append("## 1. Turn latency against the size of the knowledge file\n")
    lines.append(f"Load average when the turn benchmark started: {context_load(data)}.\n")
    lines.append("Each turn over its floor: the same bytes read, written and synced as often "
                 "as the turn does, timed right beside each turn (mean per turn, real time; "
                 "the CPU-time ratio in brackets). Goal: 3x or less.\n")
    lines.append("| key lines | file | first key line | last key line | learning turn |")
    lines.append("|---:|---:|---|---|---|")
    ratios = {}
    ok = True if rows else None
    for r in rows:
        cells = []
        for turn, _ in names:
            c = r[turn]
            ratios.setdefault(turn, []).append(c["ratio"])
            ok = ok and c["ratio"] <= 3
            cells.append(f"{c['turn_ms']:.3g} / {c['floor_ms']:.3g} ms = "
                         f"**{c['ratio']:.2f}x** ({c['cpu_ratio']:.2f}x)")
        lines.append(f"| {r['keys']:,} | {r['file_bytes'] / 1e6:.1f} MB | " + " | ".join(cells) + " |")
    lines.append("")
    climbs = []
    for turn, values in ratios.items():
        for a, b, keys in zip(values, values[1:], KEY_COUNTS[1:]):
            if b > a * 1.15:  # more than noise: a ratio that climbs with size
                climbs.append(f"{turn} at {keys:,} ({a:.2f}x to {b:.2f}x)")
    lines.append(f"- Every turn within 3x its floor at every size: {verdict(ok)}.")
    lines.append("- Growth linear (no size where a ratio climbs by more than 15%): "
                 + (verdict(not climbs) if rows else verdict(None))
                 + (f"; climbs: {', '.join(climbs)}" if climbs else "") + ".")
    lines.append("")
    lines.append("![Turn time against file size](turns.png)\n")
    return rows


def loading(results, lines):
    data = load(results, "load_bench.json")
    runs = benchmarks(data)
    commands = load(results, "load_commands.json")
    lines.append("## 2. Loading a 10 MB Rich Text knowledge file\n")
    lines.append(f"Load average when the in-process benchmark started: {context_load(data)}.\n")
    read = runs.get("BM_ReadFile")
    rich = runs.get("BM_LoadRichText")
    plain = runs.get("BM_LoadPlainText")
    parse = runs.get("BM_ParseRichText")
    if rich:
        lines.append(f"File: {rich[2].get('file_bytes', 0) / 1e6:.2f} MB, "
                     f"{int(rich[2].get('lines', 0)):,} lines.\n")
    lines.append("In the program's process (real time; CPU time in brackets):\n")
    lines.append("| what | time | against the plain read of the file | against loading the same lines as plain text |")
    lines.append("|---|---:|---:|---:|")
    for title, run in (("read of the file's bytes (the floor)", read),
                       ("our load of the Rich Text file (read + parse)", rich),
                       ("our parse alone, bytes in memory", parse),
                       ("our load of the same lines as plain text", plain)):
        if run:
            lines.append(f"| {title} | {run[0]:.2f} ms ({run[1]:.2f}) | "
                         f"{fmt(ratio(run[0], read and read[0]))}x ({fmt(ratio(run[1], read and read[1]))}x) | "
                         f"{fmt(ratio(run[0], plain and plain[0]))}x ({fmt(ratio(run[1], plain and plain[1]))}x) |")
    lines.append("")
    ours_cmd = None
    if commands:
        lines.append("Whole commands on the same file (hyperfine, wall time; load average "
                     f"{commands.get('load_average_before', '?')} before, "
                     f"{commands.get('load_average_after', '?')} after):\n")
        lines.append("| command | mean | min | runs | our `besedka-base count` is faster by |")
        lines.append("|---|---:|---:|---:|---:|")
        by_name = {r["name"]: r for r in commands.get("results", [])}
        ours_cmd = by_name.get("besedka-base count")
        for r in commands.get("results", []):
            lines.append(f"| {r['name']} | {r['mean'] * 1000:.1f} ms | {r['min'] * 1000:.1f} ms | "
                         f"{r['runs']} | {fmt(ratio(r['mean'], ours_cmd and ours_cmd['mean']), 1)}x |")
        for note in commands.get("notes", []):
            lines.append(f"\n{note}")
        lines.append("")
        unrtf = by_name.get("unrtf --text")
        soffice = by_name.get("soffice --convert-to txt")
        cat = by_name.get("cat")
        lines.append(f"- At least 20x faster than `unrtf --text`: "
                     f"{verdict(None if not (unrtf and ours_cmd) else unrtf['mean'] / ours_cmd['mean'] >= 20)} "
                     f"({fmt(ratio(unrtf and unrtf['mean'], ours_cmd and ours_cmd['mean']), 1)}x as whole commands).")
        if soffice:
            lines.append(f"- Against LibreOffice's converter: "
                         f"{soffice['mean'] / ours_cmd['mean']:.0f}x faster as whole commands.")
        if cat and ours_cmd:
            lines.append(f"- As whole commands, `besedka-base count` takes "
                         f"{ours_cmd['mean'] / cat['mean']:.1f}x the time of `cat` of the file.")
    if rich and read:
        lines.append(f"- Within 4x of the plain read (in-process load over the read of the same "
                     f"file): {verdict(rich[0] / read[0] <= 4)} ({rich[0] / read[0]:.1f}x; "
                     f"{fmt(ratio(rich[0], plain and plain[0]), 1)}x the load of the same lines kept as plain text).")
    lines.append("")


def startup(results, lines):
    data = load(results, "startup_bench.json")
    runs = benchmarks(data)
    process = load(results, "startup_process.json")
    lines.append("## 3. Start-up with a 100,000-line knowledge file\n")
    lines.append(f"Load average when the in-process benchmark started: {context_load(data)}.\n")
    start = runs.get("BM_StartUp/100000")
    start_empty = runs.get("BM_StartUp/0")
    empty = runs.get("BM_EmptyWindow")
    read = runs.get("BM_ReadFile/100000")
    if start and empty and read:
        budget = 2 * read[0] + empty[0]
        lines.append("In the program's process, on the display (real time; CPU in brackets):\n")
        lines.append("| what | time | against the budget (2 reads + empty window) |")
        lines.append("|---|---:|---:|")
        for title, run in (("main window built to the count painted, 100,000 key lines", start),
                           ("the same with an empty knowledge file", start_empty),
                           ("an empty QMainWindow shown and painted", empty),
                           ("read of the file's bytes", read)):
            if run:
                lines.append(f"| {title} | {run[0]:.2f} ms ({run[1]:.2f}) | {run[0] / budget:.2f}x |")
        lines.append("")
        lines.append(f"- Start-up within 2x the read plus the empty window "
                     f"({budget:.1f} ms): {verdict(start[0] <= budget)} "
                     f"({start[0] / budget:.1f}x that budget).")
    if process:
        budget = 2 * process["cat_file"]["median_ms"] + process["empty_base_start_to_window"]["median_ms"]
        s = process["start_to_count"]["median_ms"]
        lines.append("")
        lines.append("Whole process, started on Xvfb (medians of "
                     f"{len(process['start_to_count']['runs_ms'])} runs; load average "
                     f"{process['load_average_before']} before, {process['load_average_after']} after):\n")
        lines.append("| what | median | against the budget |")
        lines.append("|---|---:|---:|")
        for title, key in (("start to window mapped and both loads read (100,000 key lines)", "start_to_count"),
                           ("start to window mapped (100,000 key lines)", "start_to_window_mapped"),
                           ("start to window mapped, empty knowledge file", "empty_base_start_to_window"),
                           ("`cat` of the knowledge file", "cat_file")):
            lines.append(f"| {title} | {process[key]['median_ms']:.1f} ms | {process[key]['median_ms'] / budget:.2f}x |")
        lines.append("")
        lines.append(f"- Whole process within 2x `cat` plus the empty-base start ({budget:.0f} ms): "
                     f"{verdict(s <= budget)} ({s / budget:.1f}x).")
    lines.append("")


def idle_and_memory(results, lines):
    idle = load(results, "idle.json")
    memory = load(results, "memory.json")
    lines.append("## 4. Idle CPU and peak memory\n")
    if idle:
        lines.append(f"- Idle window on Xvfb over {idle['seconds']:.0f} s: "
                     f"{idle['cpu_seconds'] * 1000:.1f} ms of CPU = "
                     f"{idle['percent_of_one_core']:.3f} % of one core; goal under 0.2 %: "
                     f"{verdict(idle['percent_of_one_core'] < 0.2)} (load average "
                     f"{idle['load_average_before']} before, {idle['load_average_after']} after).")
    if memory:
        lines.append(f"- Learning turn in besedka-term on {memory['keys']:,} key lines "
                     f"({memory['file_bytes'] / 1e6:.0f} MB of Rich Text, "
                     f"{memory['decoded_bytes'] / 1e6:.0f} MB decoded): peak resident "
                     f"{memory['peak_resident_bytes'] / 1e6:.0f} MB = "
                     f"**{memory['peak_over_decoded']:.2f}x** the decoded size; goal under 3x: "
                     f"{verdict(memory['peak_over_decoded'] < 3)} (learned a key: "
                     f"{memory['learned_a_key']}; {memory['seconds']:.1f} s; load average "
                     f"{memory['load_average_before']} before, {memory['load_average_after']} after).")
    lines.append("")


def instructions(results, lines):
    data = load(results, "callgrind.json")
    lines.append("## 5. Instruction counts (callgrind)\n")
    if not data:
        lines.append("Not measured.\n")
        return
    for run in data.get("runs", []):
        lines.append(f"- {run['what']}: **{run['instructions']:,}** instructions "
                     f"({run['instructions'] / run['file_bytes']:.1f} per byte of the "
                     f"{run['file_bytes'] / 1e6:.1f} MB knowledge file).")
    lines.append("")
    lines.append("The functions that take most of them are in `callgrind_learning.txt`.\n")


def main(argv):
    results = argv[1] if len(argv) > 1 else "bench/results"
    lines = ["# Benchmark summary\n"]
    machine = os.path.join(results, "machine.txt")
    if os.path.exists(machine):
        with open(machine, encoding="utf-8") as f:
            lines.append("```\n" + f.read().strip() + "\n```\n")
    turns(results, lines)
    loading(results, lines)
    startup(results, lines)
    idle_and_memory(results, lines)
    instructions(results, lines)
    with open(os.path.join(results, "summary.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
