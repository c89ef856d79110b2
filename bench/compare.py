#!/usr/bin/env python3
"""Times nletter side by side with the common ways of doing its job, on generated
dictionaries of three sizes, and writes a Markdown table and a plot.

    bench/compare.py BUILD_DIR [--runs N] [--update]

The dictionaries are generated into BUILD_DIR/data once; the table and the plot go to
BUILD_DIR/results, or with --update to the committed bench/results/.

Every tool is run several times on the same file in one session (the first run of each
warms the page cache and is not counted); the table gives medians, the ratio to `wc -l`
(one pass over the bytes: the floor) and the peak resident memory of each run.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

SIZES = [  # label, lines
    ("3 MB", 280_000),
    ("30 MB", 3_300_000),
    ("170 MB", 20_000_000),
]
LENGTH = 5


def timed(command, stdin_bytes, env, cwd, output):
    """Runs a command with its output to a file (grep stops at the first match when it
    writes to /dev/null); returns (seconds, peak resident memory in MiB, exit status). The
    memory is measured by GNU time, whose small process forks the tool: a fork of this
    Python would count the interpreter's pages as the tool's."""
    memory_file = output + ".rss"
    with open(output, "wb") as sink:
        start = time.perf_counter()
        completed = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file] + command,
                                   input=stdin_bytes if stdin_bytes is not None else b"",
                                   stdout=sink, stderr=subprocess.DEVNULL, env=env, cwd=cwd)
        elapsed = time.perf_counter() - start
    with open(memory_file) as f:
        lines = [line for line in f.read().split() if line.isdigit()]
    return elapsed, (int(lines[-1]) / 1024.0 if lines else 0.0), completed.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--update", action="store_true",
                        help="write the committed figures in bench/results/ instead of BUILD_DIR/results")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    data = os.path.join(build, "data")
    results = os.path.join(HERE, "results") if args.update else os.path.join(build, "results")
    os.makedirs(data, exist_ok=True)
    os.makedirs(results, exist_ok=True)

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

        rows = []
        for label, lines in SIZES:
            dictionary = os.path.join(data, f"words-{lines}.txt")
            if not os.path.exists(dictionary):
                subprocess.run([os.path.join(build, "generate_dictionary"), str(lines), dictionary], check=True)
            headerless = dictionary + ".body"
            if not os.path.exists(headerless):
                with open(dictionary, "rb") as source, open(headerless, "wb") as target:
                    source.readline()
                    shutil.copyfileobj(source, target)
            size_mb = os.path.getsize(dictionary) / 1e6
            tools = [
                ("wc -l", ["wc", "-l", dictionary], None),
                ("nletter", [os.path.join(app, "nletter"), dictionary], f"{LENGTH}\ny\n".encode()),
                (f"grep -xE '.{{{LENGTH}}}'", ["grep", "-xE", f".{{{LENGTH}}}", headerless], None),
                (f"grep -xE '.{{{LENGTH}}}' | shuf",
                 ["bash", "-c", f"grep -xE '.{{{LENGTH}}}' \"$0\" | shuf", headerless], None),
                ("awk 'length($0)==5'", ["awk", f"length($0)=={LENGTH}", headerless], None),
            ]
            output = os.path.join(scratch, "output")
            for name, command, answers in tools:
                timed(command, answers, env, app, output)  # warms the cache
                samples = [timed(command, answers, env, app, output) for _ in range(args.runs)]
                if any(status != 0 for _, _, status in samples):
                    print(f"{name} failed on {label}", file=sys.stderr)
                rows.append({
                    "size": label, "mb": size_mb, "tool": name,
                    "seconds": statistics.median(s for s, _, _ in samples),
                    "memory": max(m for _, m, _ in samples),
                })
                print(f"{label:>7} {name:<28} {rows[-1]['seconds'] * 1000:9.1f} ms {rows[-1]['memory']:8.1f} MiB",
                      flush=True)

        startup = subprocess.run([os.path.join(HERE, "startup_time.sh"), build], capture_output=True, text=True)

        floor = {r["size"]: r["seconds"] for r in rows if r["tool"] == "wc -l"}
        table = [
            f"Dictionaries of {', '.join(label for label, _ in SIZES)} (a header line, then words of 2 to 15 "
            f"letters, one in twenty with a non-ASCII letter); word length {LENGTH}; median of {args.runs} runs "
            f"after a warm-up run, page cache warm; machine: {os.cpu_count()} cores.",
            "",
            "| dictionary | tool | median time | ratio to wc -l | peak memory | memory / dictionary |",
            "|---|---|---:|---:|---:|---:|",
        ]
        for r in rows:
            table.append(f"| {r['size']} ({r['mb']:.0f} MB) | `{r['tool']}` | {r['seconds'] * 1000:.1f} ms | "
                         f"{r['seconds'] / floor[r['size']]:.2f} | {r['memory']:.1f} MiB | "
                         f"{r['memory'] * 1.048576 / r['mb']:.2f} |")
        table += ["", f"Linux, {startup.stdout.strip() or 'start-up time not measured: ' + startup.stderr.strip()}", ""]
        with open(os.path.join(results, "comparison.md"), "w") as out:
            out.write("\n".join(table))

        # The plot: time against dictionary size, one line per tool.
        plot_data = os.path.join(scratch, "plot.dat")
        names = list(dict.fromkeys(r["tool"] for r in rows))
        with open(plot_data, "w") as out:
            for name in names:
                out.write(f"# {name}\n")
                for r in rows:
                    if r["tool"] == name:
                        out.write(f"{r['mb']:.2f} {r['seconds'] * 1000:.2f}\n")
                out.write("\n\n")
        script = [
            "set terminal png size 900,600 noenhanced",
            f"set output '{os.path.join(results, 'comparison.png')}'",
            "set title 'Selecting the 5-letter words of a dictionary'",
            "set xlabel 'dictionary size (MB)'", "set ylabel 'median time (ms)'",
            "set key left top", "set grid",
            "plot " + ", ".join(f"'{plot_data}' index {i} with linespoints lw 2 title \"{name}\""
                                for i, name in enumerate(names)),
        ]
        subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)
        print("\n".join(table))
        print(f"\nwritten to {results}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
