#!/usr/bin/env python3
"""Runs the benchmarks of Kivo launcher and writes bench/RESULTS.md.

Every figure is measured against its reference in the same run, the two
taking turns, and reported as the median over the runs with the ratio of
the medians. Started by bench/run.sh, which builds the programs first and
provides a display.
"""

import argparse
import datetime
import os
import platform
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BIN = ROOT / "build" / "bench" / "bin"
RESULTS = ROOT / "bench" / "RESULTS.md"

TRANSFER_MB = 200
RATE_LIMIT_MBPS = 20  # per connection, for the rate-limited comparison
DOWNLOAD_BUTTON = "ps"


def log(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def median(values):
    return statistics.median(values) if values else float("nan")


# --- start-up --------------------------------------------------------------

def run_probe(command, workdir):
    """Starts a program with the start-up probe linked in; returns seconds to
    first paint, widgets, resident KiB 3 s later and peak resident KiB."""
    timefile = workdir / "time.txt"
    started = time.monotonic()
    proc = subprocess.run(["/usr/bin/time", "-v", "-o", str(timefile), *command],
                          cwd=workdir, capture_output=True, text=True, timeout=60)
    if proc.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {proc.stderr[-2000:]}")
    values = dict(line.split(" ", 1) for line in proc.stdout.splitlines() if " " in line)
    peak = 0
    for line in timefile.read_text().splitlines():
        if "Maximum resident set size" in line:
            peak = int(line.rsplit(":", 1)[1])
    return (float(values["first_paint"]) - started, int(values["widgets"]),
            int(values["rss_kib"]), peak)


def bench_startup(runs):
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as tmp:
        work = Path(tmp)
        # A copy in a folder of its own: no saved music setting, so the music
        # stays off, whatever an earlier run of the program left beside it.
        shutil.copy2(BIN / "kivo-launcher-probe", work / "kivo-launcher-probe")
        launcher = [str(work / "kivo-launcher-probe")]
        # A warm-up of each, so both find the libraries in the page cache.
        _, widgets, _, _ = run_probe(launcher, work)
        bare = [str(BIN / "bench-bare-window"), str(widgets)]
        run_probe(bare, work)
        ours, floor = [], []
        for i in range(runs):
            log(f"start-up {i + 1}/{runs}")
            ours.append(run_probe(launcher, work))
            floor.append(run_probe(bare, work))
    return widgets, ours, floor


# --- first download ----------------------------------------------------------

def port_open(port):
    with socket.socket() as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


def presses(command):
    proc = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if proc.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {proc.stderr[-2000:]}")
    address, times = None, []
    for line in proc.stdout.splitlines():
        if line.startswith("address "):
            address = line[len("address "):]
        elif line.startswith("press "):
            times.append(float(line.split()[2]))
    return address, times


def bench_first_download(runs, count):
    services = None
    if not port_open(18088):
        services = subprocess.Popen([str(BIN / "kivo-demo-services")],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if port_open(18088):
                break
            time.sleep(0.1)
    try:
        ours_first, ours_later, ref_first, ref_later = [], [], [], []
        for i in range(runs):
            log(f"first download {i + 1}/{runs}")
            address, t = presses([str(BIN / "bench-first-download"), DOWNLOAD_BUTTON, str(count)])
            ours_first.append(t[0])
            ours_later.extend(t[1:])
            _, t = presses([str(BIN / "bench-bare-engine-download"), address, str(count)])
            ref_first.append(t[0])
            ref_later.extend(t[1:])
        return address, ours_first, ours_later, ref_first, ref_later
    finally:
        if services:
            services.terminate()
            services.wait()


# --- update transfer ---------------------------------------------------------

def timed(command, out):
    if out.exists():
        out.unlink()
    started = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, timeout=600)
    seconds = time.monotonic() - started
    size = out.stat().st_size
    out.unlink()
    if size != TRANSFER_MB * 1000000:
        raise RuntimeError(f"{command[0]} wrote {size} bytes")
    return seconds


def bench_transfer(runs, limited_runs):
    server = subprocess.Popen([str(BIN / "bench-file-server"), str(TRANSFER_MB),
                               str(RATE_LIMIT_MBPS)], stdout=subprocess.PIPE, text=True)
    try:
        addresses = {}
        for _ in range(2):
            kind, address = server.stdout.readline().split()
            addresses[kind] = address
        with tempfile.TemporaryDirectory(prefix="kivo-bench-") as tmp:
            out = Path(tmp) / "file.bin"
            tools = {
                "facility": lambda a: [str(BIN / "bench-transfer"), a, str(out)],
                "curl": lambda a: ["curl", "-sS", "-o", str(out), a],
                "aria2c": lambda a: ["aria2c", "-x5", "-s5", "-q", "--allow-overwrite=true",
                                     "--auto-file-renaming=false", "--file-allocation=none",
                                     "-d", tmp, "-o", out.name, a],
            }
            full = {"facility": [], "curl": []}
            for i in range(runs):
                log(f"transfer, full speed {i + 1}/{runs}")
                for name in full:
                    full[name].append(timed(tools[name](addresses["full"]), out))
            limited = {"facility": [], "aria2c": [], "curl": []}
            for i in range(limited_runs):
                log(f"transfer, rate-limited {i + 1}/{limited_runs}")
                for name in limited:
                    limited[name].append(timed(tools[name](addresses["limited"]), out))
        return full, limited
    finally:
        server.terminate()
        server.wait()


# --- decoding ----------------------------------------------------------------

def bench_decode(runs):
    proc = subprocess.run([str(BIN / "bench-decode"), "8", str(runs)], check=True,
                          capture_output=True, text=True)
    return [float(v) for v in proc.stdout.split()]


# --- report ------------------------------------------------------------------

def machine():
    cpu = platform.processor()
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    memory = ""
    try:
        kib = int(Path("/proc/meminfo").read_text().split()[1])
        memory = f", {kib / 1024 / 1024:.0f} GiB memory"
    except (OSError, ValueError, IndexError):
        pass
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"],
                        capture_output=True, text=True).stdout or "unknown"
    osname = platform.freedesktop_os_release().get("PRETTY_NAME", platform.system()) \
        if hasattr(platform, "freedesktop_os_release") else platform.system()
    return (f"{osname}, kernel {platform.release()}, {cpu}, {os.cpu_count()} cores{memory}; "
            f"Qt {qt}; display {os.environ.get('DISPLAY', '?')} (Xvfb)")


def verdict(ok):
    return "met" if ok else "**not met**"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=7, help="runs of each figure (default 7)")
    parser.add_argument("--quick", action="store_true", help="three runs, one rate-limited")
    args = parser.parse_args()
    runs = 3 if args.quick else max(1, args.runs)
    limited_runs = 1 if args.quick else max(1, min(runs, 3))

    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    widgets, ours, floor = bench_startup(runs)
    address, df, dl, rf, rl = bench_first_download(max(1, runs // 2 + 1), 5)
    full, limited = bench_transfer(runs if runs < 5 else 5, limited_runs)
    decode = bench_decode(runs)

    paint = (median([r[0] for r in ours]) * 1000, median([r[0] for r in floor]) * 1000)
    rss = (median([r[2] for r in ours]) / 1024, median([r[2] for r in floor]) / 1024)
    peak = (median([r[3] for r in ours]) / 1024, median([r[3] for r in floor]) / 1024)
    mbps = {k: TRANSFER_MB / median(v) for k, v in full.items()}
    lmbps = {k: TRANSFER_MB / median(v) for k, v in limited.items()}
    first = (median(df), median(rf))
    later = (median(dl), median(rl))

    lines = [
        "# Benchmark results",
        "",
        f"Written by `bench/run.sh` on {when}.",
        "",
        f"Machine: {machine()}.",
        "",
        "Each figure is the median of the runs given; ours and its reference were run in turn,",
        "one after the other, in the same session. Ratios are ours ÷ reference.",
        "",
        "## Start-up (music off)",
        "",
        f"From process start to the end of MainWindow's first paint, and resident memory 3 s",
        f"later, against a bare Qt Widgets program showing a 950 × 650 frameless window with the",
        f"same number of widgets ({widgets}, labels with Chinese text, so that the same CJK font",
        f"is loaded). Both programs carry the same probe (`bench/startupprobe.cpp`). {runs} runs.",
        "",
        "| figure | Kivo launcher | bare Qt window | ratio | goal ≤ 1.25× |",
        "|---|---:|---:|---:|---|",
        f"| start to first paint | {paint[0]:.0f} ms | {paint[1]:.0f} ms | "
        f"{paint[0] / paint[1]:.2f}× | {verdict(paint[0] / paint[1] <= 1.25)} |",
        f"| resident memory 3 s after | {rss[0]:.1f} MiB | {rss[1]:.1f} MiB | "
        f"{rss[0] / rss[1]:.2f}× | {verdict(rss[0] / rss[1] <= 1.25)} |",
        f"| peak resident (`/usr/bin/time -v`) | {peak[0]:.1f} MiB | {peak[1]:.1f} MiB | "
        f"{peak[0] / peak[1]:.2f}× | (for the record) |",
        "",
        "## First download",
        "",
        f"From the press of the `{DOWNLOAD_BUTTON}` icon to the browser engine offering the file",
        f"({address} on the demo services), the offer refused. The reference is a bare Qt",
        "WebEngine view, made at the first request as our box is, loading the same address.",
        f"{len(df)} fresh processes; \"later\" is every press after the first in them.",
        "",
        "| press | Kivo launcher | bare engine view | ratio |",
        "|---|---:|---:|---:|",
        f"| first (engine loaded then) | {first[0] * 1000:.0f} ms | {first[1] * 1000:.0f} ms | "
        f"{first[0] / first[1]:.2f}× |",
        f"| later | {later[0] * 1000:.0f} ms | {later[1] * 1000:.0f} ms | "
        f"{later[0] / later[1]:.2f}× |",
        "",
        "## Update transfer",
        "",
        f"The same {TRANSFER_MB} MB file from the demo server's update route on loopback, saved to",
        "disk. The facility is set up as the online update sets it up (five workers).",
        f"{len(full['curl'])} runs at full speed; {limited_runs} with the server limiting each",
        f"connection to {RATE_LIMIT_MBPS} MB/s.",
        "",
        "| case | transfer facility | reference | ratio | goal |",
        "|---|---:|---:|---:|---|",
        f"| full speed, vs `curl` | {mbps['facility']:.0f} MB/s | {mbps['curl']:.0f} MB/s | "
        f"{mbps['facility'] / mbps['curl']:.2f}× | ≥ 0.95×: "
        f"{verdict(mbps['facility'] / mbps['curl'] >= 0.95)} |",
        f"| rate-limited, vs `aria2c -x5 -s5` | {lmbps['facility']:.1f} MB/s | "
        f"{lmbps['aria2c']:.1f} MB/s | {lmbps['facility'] / lmbps['aria2c']:.2f}× | ≥ 0.95×: "
        f"{verdict(lmbps['facility'] / lmbps['aria2c'] >= 0.95)} |",
        f"| rate-limited, vs `curl` | {lmbps['facility']:.1f} MB/s | {lmbps['curl']:.1f} MB/s | "
        f"{lmbps['facility'] / lmbps['curl']:.2f}× | ≥ 4×: "
        f"{verdict(lmbps['facility'] / lmbps['curl'] >= 4)} |",
        "",
        "## DecodeTransportText",
        "",
        f"An 8 MB enciphered text (hexadecimal digits) decoded {runs} times: "
        f"**{median(decode):.0f} MB/s** of input (range {min(decode):.0f}–{max(decode):.0f}).",
        "",
        "## Raw runs",
        "",
        "```",
        "start-up ours (s, widgets, KiB, peak KiB): " + repr(ours),
        "start-up bare: " + repr(floor),
        f"first download ours first {df} later {dl}",
        f"first download reference first {rf} later {rl}",
        f"transfer full speed (s): {full}",
        f"transfer rate-limited (s): {limited}",
        f"decode (MB/s): {decode}",
        "```",
        "",
    ]
    RESULTS.write_text("\n".join(lines))
    log(f"wrote {RESULTS.relative_to(ROOT)}")
    print("\n".join(lines[8:40]))


if __name__ == "__main__":
    main()
