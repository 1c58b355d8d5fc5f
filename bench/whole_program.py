#!/usr/bin/env python3
"""Measurements of whole besedka processes, for scripts/bench.

  whole_program.py startup PROGRAM BASE EMPTY RUNS OUT.json
      start-up of the window on a display ($DISPLAY, e.g. Xvfb): the time
      until the window is mapped and both start-up loads of BASE's knowledge
      file have been read, against the same with EMPTY's empty knowledge file
      and against `cat` of the file
  whole_program.py idle PROGRAM BASE SECONDS OUT.json
      CPU time the idle window uses over SECONDS
  whole_program.py memory TERM_PROGRAM BASE OUT.json
      peak resident memory of besedka-term running a learning turn on a copy
      of BASE, against the knowledge file's decoded size

BASE folders are written by make_phrase_base (a Base folder and base.info).
Each result is one JSON object; the load average is recorded with it.
"""

import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def base_info(folder):
    info = {}
    with open(os.path.join(folder, "base.info"), encoding="utf-8") as f:
        for line in f:
            name, _, value = line.rstrip("\n").partition("=")
            info[name] = value
    return info


def read_bytes(pid):
    """Bytes the process has read through read() and its kin so far."""
    try:
        with open(f"/proc/{pid}/io") as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def cpu_seconds(pid):
    """CPU time of all the process's threads: nanoseconds from schedstat
    where the kernel keeps it, else clock ticks from stat."""
    total = 0.0
    try:
        for thread in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{thread}/schedstat") as f:
                total += int(f.read().split()[0]) / 1e9
        return total
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line, 12 and 13 after ")".
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def window_visible(pid):
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return found.returncode == 0 and found.stdout.strip() != b""


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_once(program, folder, enough_bytes):
    """Seconds from the start to the window mapped and enough_bytes read,
    and the bytes read once the program has settled."""
    errors = tempfile.TemporaryFile()
    began = time.perf_counter()
    process = subprocess.Popen([program], cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    try:
        mapped = loaded = None
        while time.perf_counter() - began < 60:
            now = time.perf_counter()
            if loaded is None:
                got = read_bytes(process.pid)
                if got is not None and got >= enough_bytes:
                    loaded = now
            if mapped is None and window_visible(process.pid):
                mapped = time.perf_counter()
            if mapped is not None and loaded is not None:
                break
            if process.poll() is not None:
                errors.seek(0)
                raise RuntimeError(f"{program} ended early ({process.returncode}) in {folder}: "
                                   + errors.read().decode("utf-8", "replace")[-800:])
        else:
            raise RuntimeError(f"{program} did not start in {folder}")
        time.sleep(1.0)
        settled = read_bytes(process.pid)
        return max(mapped, loaded) - began, mapped - began, settled
    finally:
        stop(process)
        errors.close()


def time_command(command, runs):
    times = []
    for _ in range(runs):
        began = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - began)
    return times


def summary(times):
    return {"median_ms": statistics.median(times) * 1000,
            "min_ms": min(times) * 1000,
            "runs_ms": [round(t * 1000, 2) for t in times]}


def startup(program, base, empty, runs, out):
    words = os.path.join(base, "Base", "Words.Dat")
    size = os.path.getsize(words)
    loads_before = load_average()
    # What the program reads besides the knowledge file (libraries' data,
    # fonts): taken from a start with an empty knowledge file.
    empty_times, _, baseline = start_once(program, empty, 0)
    empty_runs, base_runs, base_mapped = [], [], []
    for _ in range(runs):
        empty_runs.append(start_once(program, empty, 0)[0])
        # Both start-up loads read the whole file.
        total, mapped, _ = start_once(program, base, baseline + 2 * size)
        base_runs.append(total)
        base_mapped.append(mapped)
    cat_runs = time_command(["cat", words], runs)
    result = {
        "file_bytes": size,
        "keys": int(base_info(base)["keys"]),
        "start_to_count": summary(base_runs),
        "start_to_window_mapped": summary(base_mapped),
        "empty_base_start_to_window": summary(empty_runs),
        "cat_file": summary(cat_runs),
        "bytes_read_besides_the_file": baseline,
        "load_average_before": loads_before,
        "load_average_after": load_average(),
    }
    write(out, result)


def idle(program, base, seconds, out):
    process = subprocess.Popen([program], cwd=base, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        began = time.perf_counter()
        while not window_visible(process.pid):
            if time.perf_counter() - began > 60 or process.poll() is not None:
                raise RuntimeError(f"{program} did not show its window")
            time.sleep(0.05)
        time.sleep(5)  # start-up done, the first paints over
        loads_before = load_average()
        cpu_before, wall_before = cpu_seconds(process.pid), time.perf_counter()
        time.sleep(seconds)
        cpu_after, wall_after = cpu_seconds(process.pid), time.perf_counter()
        if process.poll() is not None:
            raise RuntimeError(f"{program} ended while idle")
    finally:
        stop(process)
    cpu = cpu_after - cpu_before
    wall = wall_after - wall_before
    write(out, {
        "seconds": wall,
        "cpu_seconds": cpu,
        "percent_of_one_core": 100 * cpu / wall,
        "load_average_before": loads_before,
        "load_average_after": load_average(),
    })


def memory(program, base, out):
    info = base_info(base)
    work = tempfile.mkdtemp(prefix="besedka-memory-")
    try:
        shutil.copytree(os.path.join(base, "Base"), os.path.join(work, "Base"))
        # The first line is answered by the first key line; the second is
        # new: it is filed into a generic list and learned as a new key.
        lines = info["first_input"] + "\nрасскажи ещё что-нибудь про номер 1\n"
        loads_before = load_average()
        began = time.perf_counter()
        with tempfile.TemporaryFile() as errors_file:
            process = subprocess.Popen([program], cwd=work, stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL, stderr=errors_file)
            process.stdin.write(lines.encode("utf-8"))
            process.stdin.close()
            # Reaped here, not by Popen: wait4 gives the child's peak memory.
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
            elapsed = time.perf_counter() - began
            errors_file.seek(0)
            errors = errors_file.read()
        count = subprocess.run([os.path.join(os.path.dirname(program), "besedka-base"),
                                "count", "Base/Words.Dat"], cwd=work,
                               stdout=subprocess.PIPE, check=True).stdout.strip()
        learned = int(count) == int(info["lines"]) + 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    peak = usage.ru_maxrss * 1024
    decoded = int(info["decoded_bytes"])
    write(out, {
        "keys": int(info["keys"]),
        "file_bytes": int(info["words_bytes"]),
        "decoded_bytes": decoded,
        "peak_resident_bytes": peak,
        "peak_over_decoded": peak / decoded,
        "seconds": elapsed,
        "learned_a_key": learned,
        "exit_errors": errors.decode("utf-8", "replace")[-500:],
        "load_average_before": loads_before,
        "load_average_after": load_average(),
    })


def write(out, result):
    with open(out, "w", encoding="utf-8") as f:
        json.dump(result, f, indent=2, ensure_ascii=False)
        f.write("\n")
    print(json.dumps(result, ensure_ascii=False))


def main(argv):
    if len(argv) == 7 and argv[1] == "startup":
        startup(argv[2], argv[3], argv[4], int(argv[5]), argv[6])
    elif len(argv) == 6 and argv[1] == "idle":
        idle(argv[2], argv[3], float(argv[4]), argv[5])
    elif len(argv) == 5 and argv[1] == "memory":
        memory(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
