#!/usr/bin/env python3
"""Times whole runs of nletter side by side with the common ways of doing its job, on a
dictionary made of real word lists and on a generated one, and the stages of its run; writes
a Markdown table and a plot.

    bench/compare.py BUILD_DIR --data DIR --results DIR [--runs N]

The tools take turns, run after run, so that whatever else the machine does at the time
weighs on all of them alike; the first round only warms the page cache. Beside `wc -l`, the
familiar yardstick, runs the floor: `read_floor`, which reads the dictionary into fresh memory
as nletter reads it and counts its lines, what any run must do at the least. The table gives
medians, each tool's time against both, paired round by round (the ratio within each round,
then their median and range), and the peak resident memory. Times on these machines vary
from one machine to the next by a factor of 3: the ratios within one run are the figures to
compare.
"""
import argparse
import csv
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

WORD_LISTS = ["/usr/share/dict/" + name for name in ("polish", "ukrainian", "french", "ngerman", "american-english")]
DICTIONARIES = [  # label, file name, generator arguments ({out} is the file)
    ("real word lists", "words-lists.txt",
     ["--from-lists", "170000000", "{out}"] + WORD_LISTS),
    ("generated", "words-generated.txt", ["20000000", "{out}"]),
]
LENGTH = 5
OTHER_LENGTH = 8
STAGES = ["read", "select", "shuffle", "gather", "write"]
YARDSTICK = "wc -l"
FLOOR = "read_floor"
PAIRED = f"nletter, n = {LENGTH}"  # the run measured against the floor, beside it in every round


def timed(command, stdin_bytes, env, cwd, output):
    """Runs a command with its output to a file (grep stops at the first match when it
    writes to /dev/null) or to /dev/null (output None); returns (seconds, peak resident
    memory in MiB, exit status, standard error). The memory is measured by GNU time, whose
    small process forks the tool: a fork of this Python would count the interpreter's pages
    as the tool's."""
    memory_file = os.path.join(cwd, "..", "memory")
    sink = open(output, "wb") if output else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        completed = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file] + command,
                                   input=stdin_bytes or b"", stdout=sink, stderr=subprocess.PIPE,
                                   env=env, cwd=cwd)
        elapsed = time.perf_counter() - start
    finally:
        if output:
            sink.close()
    with open(memory_file) as f:
        lines = [line for line in f.read().split() if line.isdigit()]
    return elapsed, (int(lines[-1]) / 1024.0 if lines else 0.0), completed.returncode, completed.stderr


def make_dictionaries(build, data):
    os.makedirs(data, exist_ok=True)
    paths = []
    for label, name, arguments in DICTIONARIES:
        path = os.path.join(data, name)
        if not os.path.exists(path):
            partial = path + ".part"
            subprocess.run([os.path.join(build, "generate_dictionary")] +
                           [partial if a == "{out}" else a for a in arguments], check=True)
            os.replace(partial, path)
        paths.append((label, path))
    return paths


def round_order(tools, round_number):
    """The tools in their turn for one round: the floor right before the nletter run it is
    paired with in even rounds and right after it in odd ones, so that neither always runs on
    the memory the other has just given back."""
    names = [tool[0] for tool in tools]
    ordered = [tool for tool in tools if tool[0] != FLOOR]
    floor = tools[names.index(FLOOR)]
    at = [tool[0] for tool in ordered].index(PAIRED) + (round_number % 2)
    return ordered[:at] + [floor] + ordered[at:]


def check_floor(build, dictionary):
    """The floor counts what `wc -l` counts, or it has not read the whole file."""
    floor = subprocess.run([os.path.join(build, "read_floor"), dictionary], capture_output=True, text=True, check=True)
    count = subprocess.run(["wc", "-l", dictionary], capture_output=True, text=True, check=True)
    if floor.stdout.split()[0] != count.stdout.split()[0]:
        sys.exit(f"read_floor counted {floor.stdout.split()[0]} lines in {dictionary}, wc -l {count.stdout.split()[0]}")


def paired(samples, name, against):
    """The ratios of one tool's time to another's in the same round: median, lowest, highest."""
    ratios = [mine / theirs for mine, theirs in zip(samples[name], samples[against])]
    return statistics.median(ratios), min(ratios), max(ratios)


def stage_times(build, dictionary, n, runs, scratch):
    samples = {stage: [] for stage in STAGES}
    words = None
    for _ in range(runs + 1):
        out = subprocess.run([os.path.join(build, "stage_times"), dictionary, str(n), os.path.join(scratch, "stages.txt")],
                             capture_output=True, text=True, check=True).stdout
        fields = out.split()
        values = dict(zip(fields[0::2], fields[1::2]))
        for stage in STAGES:
            samples[stage].append(float(values[stage]))
        words = int(values["words"])
    # The first run warms the cache, as for the whole runs.
    return {stage: statistics.median(v[1:]) for stage, v in samples.items()}, words


def machine_line():
    """The machine the figures are from: its processor, its cores and the date."""
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"machine: {model}, {os.cpu_count()} cores, {time.strftime('%Y-%m-%d', time.gmtime())}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--data", required=True)
    parser.add_argument("--results", required=True)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    results = os.path.abspath(args.results)
    os.makedirs(results, exist_ok=True)
    dictionaries = make_dictionaries(build, os.path.abspath(args.data))

    scratch = tempfile.mkdtemp(prefix="nletter-bench-")
    try:
        app = os.path.join(scratch, "app")
        tools_bin = os.path.join(scratch, "bin")
        os.makedirs(app)
        os.makedirs(tools_bin)
        shutil.copy2(os.path.join(build, "nletter"), app)
        # The stand-in editor exits at once.
        shutil.copy2(shutil.which("true"), os.path.join(tools_bin, "SciTE"))
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["PATH"] = tools_bin + os.pathsep + env["PATH"]
        env["LC_ALL"] = "C.UTF-8"
        output = os.path.join(scratch, "output")

        rows = []
        every_run = []  # dictionary, round, tool, milliseconds: the pairs can be checked
        stages = []
        for label, dictionary in dictionaries:
            size_mb = os.path.getsize(dictionary) / 1e6
            grep = f"grep -xE '.{{{LENGTH}}}'"
            check_floor(build, dictionary)
            tools = [  # name, command, answers on standard input, output to a file
                (YARDSTICK, ["wc", "-l", dictionary], None, False),
                ("cat", ["cat", dictionary], None, False),
                (FLOOR, [os.path.join(build, "read_floor"), dictionary], None, False),
                (f"nletter, n = {LENGTH}", [os.path.join(app, "nletter"), dictionary], f"{LENGTH}\ny\n".encode(), False),
                (f"nletter, n = {OTHER_LENGTH}", [os.path.join(app, "nletter"), dictionary],
                 f"{OTHER_LENGTH}\ny\n".encode(), False),
                (grep, ["grep", "-xE", f".{{{LENGTH}}}", dictionary], None, True),
                (f"{grep} | shuf", ["bash", "-c", f"{grep} \"$0\" | shuf", dictionary], None, True),
            ]
            samples = {name: [] for name, _, _, _ in tools}
            found = {}
            for round_number in range(args.runs + 1):
                for name, command, answers, to_file in round_order(tools, round_number):
                    seconds, memory, status, stderr = timed(command, answers, env, app, output if to_file else None)
                    if status != 0:
                        print(f"{name} failed on {label}", file=sys.stderr)
                    match = re.search(rb"(\d+) \d+-letter words found", stderr)
                    if match:
                        found[name] = int(match.group(1))
                    if round_number > 0:  # the first round warms the page cache
                        samples[name].append((seconds, memory))
                        every_run.append((label, round_number, name, seconds * 1000))
            times = {name: [s for s, _ in runs] for name, runs in samples.items()}
            for name, _, _, _ in tools:
                rows.append({
                    "dictionary": label, "mb": size_mb, "tool": name,
                    "seconds": statistics.median(times[name]),
                    "best": min(times[name]),
                    "memory": max(m for _, m in samples[name]),
                    "to yardstick": paired(times, name, YARDSTICK),
                    "to floor": paired(times, name, FLOOR),
                })
                print(f"{label:>16} {name:<30} {rows[-1]['seconds'] * 1000:9.1f} ms {rows[-1]['memory']:8.1f} MiB",
                      flush=True)
            # The first large run of a round often pays for memory the last one gave back: the
            # pair's ratio in the rounds where the floor ran first, and in those where it did not.
            first = {parity: paired({k: v[parity::2] for k, v in times.items()}, PAIRED, FLOOR)[0]
                     for parity in (0, 1) if len(times[PAIRED]) > parity}
            next(r for r in rows[-len(tools):] if r["tool"] == PAIRED)["by order"] = first
            for n in (LENGTH, OTHER_LENGTH):
                times, words = stage_times(build, dictionary, n, args.runs, scratch)
                shown = found.get(f"nletter, n = {n}")
                if shown is not None and shown != words:
                    print(f"the program found {shown} words of {n} letters, the stages {words}", file=sys.stderr)
                stages.append({"dictionary": label, "n": n, "words": words, **times})

        startup = subprocess.run([os.path.join(HERE, "startup_time.sh"), build], capture_output=True, text=True)

        sizes = {r["dictionary"]: r["mb"] for r in rows}
        table = [
            f"Whole runs on two dictionaries of about 170 MB, each with a header line: "
            f"*real word lists* is Debian's Polish, Ukrainian, French, German and English lists "
            f"(wpolish, wukrainian, wfrench, wngerman, wamerican) one after the other, repeated "
            f"({sizes[dictionaries[0][0]]:.0f} MB); *generated* is 20 million words of 2 to 15 letters, one in twenty "
            f"with a non-ASCII letter ({sizes[dictionaries[1][0]]:.0f} MB). nletter answers the length "
            f"and Yes on its standard input and writes its file. `{FLOOR}` (bench/read_floor.cpp) is the "
            f"floor: it reads the dictionary into fresh memory as nletter reads it and counts its lines. "
            f"Median of {args.runs} runs after a warm-up run, the tools taking turns (the floor right "
            f"before or right after `{PAIRED}`, every other round); page cache warm; "
            f"{machine_line()}.",
            "",
            f"| dictionary | tool | median time | best time | to `{YARDSTICK}`, paired | to the floor, paired "
            f"(range) | peak memory | memory / dictionary |",
            "|---|---|---:|---:|---:|---:|---:|---:|",
        ]
        for r in rows:
            to_floor = r["to floor"]
            against_floor = ("1 (the floor)" if r["tool"] == FLOOR else
                             f"{to_floor[0]:.2f} ({to_floor[1]:.2f} to {to_floor[2]:.2f})")
            table.append(f"| {r['dictionary']} | `{r['tool']}` | {r['seconds'] * 1000:.1f} ms | "
                         f"{r['best'] * 1000:.1f} ms | {r['to yardstick'][0]:.2f} | "
                         f"{against_floor} | {r['memory']:.1f} MiB | "
                         f"{r['memory'] * 1.048576 / r['mb']:.2f} |")
        table += ["", f"A paired figure is the median of the ratios within each round, so that a round the "
                  f"machine slowed weighs on both sides of it alike; the range is the lowest and the highest "
                  f"of those ratios. The target: the whole run at n = {LENGTH} and n = {OTHER_LENGTH} at most "
                  f"1.3 times the floor on the real word lists and 1.6 times on the generated one (8 cores "
                  f"or more), at most 2 times on both with 2 cores."]
        for label, _ in dictionaries:
            for r in rows:
                if r["dictionary"] == label and r["tool"] == FLOOR:
                    table.append(f"On *{label}* the floor takes {r['to yardstick'][0]:.2f} times `{YARDSTICK}` "
                                 f"(run by run {r['to yardstick'][1]:.2f} to {r['to yardstick'][2]:.2f}).")
                if r["dictionary"] == label and r["tool"] == PAIRED and len(r["by order"]) == 2:
                    # Samples start at round 1, where the floor runs after nletter.
                    table.append(f"`{PAIRED}` against the floor there: {r['by order'][1]:.2f} in the rounds "
                                 f"where the floor ran first, {r['by order'][0]:.2f} where nletter did.")
        table += ["", "The best of the runs, beside the median, shows each tool when the rest of the machine "
                  "left it alone; on a busy machine the compute-bound stages slow down more than `wc -l`."]
        table += [
            "",
            f"Stages of a run (bench/stage_times.cpp: the program's calls in its order, in a fresh "
            f"process), median of {args.runs} runs, in ms:",
            "",
            "| dictionary | n | words | " + " | ".join(STAGES) + " |",
            "|---|---:|---:|" + "---:|" * len(STAGES),
        ]
        for s in stages:
            table.append(f"| {s['dictionary']} | {s['n']} | {s['words']} | " +
                         " | ".join(f"{s[stage]:.1f}" for stage in STAGES) + " |")
        started = startup.stdout.strip().splitlines() if startup.returncode == 0 else []
        table += [""] + ([f"Linux, {started[0]}; {'; '.join(started[1:])}."] if started else
                         [f"Linux, start-up time not measured: {startup.stderr.strip()}"]) + [""]
        with open(os.path.join(results, "runs.csv"), "w", newline="") as out:
            writer = csv.writer(out)
            writer.writerow(["dictionary", "round", "tool", "ms"])
            writer.writerows((label, number, name, f"{ms:.1f}") for label, number, name, ms in every_run)
        with open(os.path.join(results, "comparison.md"), "w") as out:
            out.write("\n".join(table))

        # The plot: each tool's time as a multiple of wc -l, one group of bars a dictionary.
        plot_data = os.path.join(scratch, "plot.dat")
        names = list(dict.fromkeys(r["tool"] for r in rows))
        with open(plot_data, "w") as out:
            for name in names:
                ratios = [r["to yardstick"][0] for label, _ in dictionaries
                          for r in rows if r["tool"] == name and r["dictionary"] == label]
                out.write('"' + name.replace('"', "'") + '" ' + " ".join(f"{x:.3f}" for x in ratios) + "\n")
        script = [
            "set terminal png size 1000,600 noenhanced",
            f"set output '{os.path.join(results, 'comparison.png')}'",
            f"set title 'Whole runs on 170 MB dictionaries, as multiples of wc -l (paired, median of {args.runs}); the floor: read_floor'",
            "set ylabel 'time / time of wc -l'", "set key left top", "set grid ytics",
            "set style data histograms", "set style histogram clustered gap 1",
            "set style fill solid 0.8 border -1", "set boxwidth 0.9", "set yrange [0:*]",
            "set xtics rotate by -20",
            "plot " + ", ".join(f"'{plot_data}' using {i + 2}{':xtic(1)' if i == 0 else ''} title \"{label}\""
                                for i, (label, _) in enumerate(dictionaries)),
        ]
        subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)
        print("\n".join(table))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
