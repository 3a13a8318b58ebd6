#!/usr/bin/env python3
"""Runs the benchmarks of Kivo launcher and writes bench/RESULTS.md.

Every figure is measured against its reference in the same run, the two
taking turns, and reported as the median over the runs with the ratio of
the medians. Started by bench/run.sh, which builds the programs first and
provides a display.
"""

import argparse
import contextlib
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
BIN = Path(os.environ.get("KIVO_BENCH_BUILD") or ROOT / "build" / "bench") / "bin"
# The Windows build of the benchmark programs (preset bench-windows).
WINDOWS_BUILD = Path(os.environ.get("KIVO_BENCH_WINDOWS_BUILD") or ROOT / "build" / "bench-windows")
WINDOWS_BIN = WINDOWS_BUILD / "bin"
RESULTS = ROOT / "bench" / "RESULTS.md"

TRANSFER_MB = 200
RATE_LIMIT_MBPS = 20  # per connection, for the rate-limited comparison
DOWNLOAD_BUTTON = "ps"
DOWNLOAD_NAME = "PS 2023.zip"  # the file page 1's first icon, "ps", offers
LONG_HOLD = 600  # s after the first sound: the memory with music on after ten minutes


def log(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def median(values):
    return statistics.median(values) if values else float("nan")


def rates(seconds):
    """MB/s of each run of a TRANSFER_MB transfer, slowest first."""
    return sorted(TRANSFER_MB / s for s in seconds)


def spread(seconds):
    """The range of a transfer's runs, as "slowest–fastest MB/s"."""
    r = rates(seconds)
    return f"{r[0]:.0f}–{r[-1]:.0f}"


def full_speed_row(full):
    mbps = {k: TRANSFER_MB / median(v) for k, v in full.items()}
    ratio = mbps["facility"] / mbps["curl"]
    return (f"| full speed, vs `curl` | {mbps['facility']:.0f} MB/s ({spread(full['facility'])}) | "
            f"{mbps['curl']:.0f} MB/s ({spread(full['curl'])}) | {ratio:.2f}× | ≥ 0.95×: "
            f"{verdict(ratio >= 0.95)} |")


# --- start-up --------------------------------------------------------------

def run_probe(command, workdir, env=None):
    """Starts a program with the start-up probe linked in; returns seconds to
    first paint, widgets, resident KiB 3 s later and peak resident KiB (and,
    with KIVO_PROBE_SOUND=1 in env, seconds to the first sound or None)."""
    timefile = workdir / "time.txt"
    started = time.monotonic()
    proc = subprocess.run(["/usr/bin/time", "-v", "-o", str(timefile), *command],
                          cwd=workdir, capture_output=True, text=True, timeout=60,
                          env={**os.environ, **(env or {})})
    if proc.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {proc.stderr[-2000:]}")
    values = dict(line.split(" ", 1) for line in proc.stdout.splitlines() if " " in line)
    peak = 0
    for line in timefile.read_text().splitlines():
        if "Maximum resident set size" in line:
            peak = int(line.rsplit(":", 1)[1])
    result = (float(values["first_paint"]) - started, int(values["widgets"]),
              int(values["rss_kib"]), peak)
    if env and env.get("KIVO_PROBE_SOUND") == "1":
        sound = values.get("first_sound", "none")
        result += (None if sound == "none" else float(sound) - started,)
    return result


def bench_startup(runs):
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as tmp:
        work = Path(tmp)
        # A copy in a folder of its own: no saved music setting, so the music
        # stays off, whatever an earlier run of the program left beside it.
        for name in ("kivo-launcher-probe", "kivo_browser_engine.so", "kivo_http_client.so"):
            shutil.copy2(BIN / name, work / name)
        launcher = [str(work / "kivo-launcher-probe")]
        # A new user's first start, whatever the bench's own user keeps in
        # the home (a feed cached by an earlier run, for one).
        home = scratch_home(work)
        # A warm-up of each, so both find the libraries in the page cache;
        # ours tells the texts it showed, which the bare window then shows.
        texts = work / "texts.txt"
        _, widgets, _, _ = run_probe(launcher, work, {**home, "KIVO_PROBE_TEXTS": str(texts)})
        bare = [str(BIN / "bench-bare-window"), str(widgets), str(texts)]
        run_probe(bare, work, home)
        ours, floor = [], []
        for i in range(runs):
            log(f"start-up {i + 1}/{runs}")
            ours.append(run_probe(launcher, work, home))
            floor.append(run_probe(bare, work, home))
    return widgets, ours, floor


STARTUP_ROWS = ("| start to first paint, music off |", "| resident memory 3 s after, music off |",
                "| peak resident (`/usr/bin/time -v`), music off |")


def startup_rows(ours, floor):
    """The music-off rows of the start-up table, in STARTUP_ROWS' order."""
    paint = (median([r[0] for r in ours]) * 1000, median([r[0] for r in floor]) * 1000)
    rss = (median([r[2] for r in ours]) / 1024, median([r[2] for r in floor]) / 1024)
    peak = (median([r[3] for r in ours]) / 1024, median([r[3] for r in floor]) / 1024)
    return [
        f"{STARTUP_ROWS[0]} {paint[0]:.0f} ms | {paint[1]:.0f} ms | "
        f"{paint[0] / paint[1]:.2f}× | ≤ 1.05×: {verdict(paint[0] / paint[1] <= 1.05)} |",
        f"{STARTUP_ROWS[1]} {rss[0]:.1f} MiB | {rss[1]:.1f} MiB | "
        f"{rss[0] / rss[1]:.2f}× | ≤ 1.08×: {verdict(rss[0] / rss[1] <= 1.08)} |",
        f"{STARTUP_ROWS[2]} {peak[0]:.1f} MiB | "
        f"{peak[1]:.1f} MiB | {peak[0] / peak[1]:.2f}× | (for the record) |",
    ]


def replace_lines(pairs, note=None, after=None):
    """Puts each (prefix, line[, before]) of pairs into bench/RESULTS.md in
    place of the line that starts with prefix (or, where there is none, in
    front of the line starting with before); note, if given, goes under the
    heading after (in place of an earlier note of the same kind)."""
    text = RESULTS.read_text().split("\n")
    for prefix, line, *before in pairs:
        where = next((i for i, t in enumerate(text) if t.startswith(prefix)), None)
        if where is not None:
            text[where] = line
        else:
            # A row new to the file: in front of the line starting with before.
            text.insert(next(i for i, t in enumerate(text) if t.startswith(before[0])), line)
    if note:
        start = text.index(after)
        if text[start + 2].startswith(note[:30]):
            text[start + 2] = note
        else:
            text[start + 1:start + 1] = ["", note]
    RESULTS.write_text("\n".join(text))
    log(f"wrote its rows into {RESULTS.relative_to(ROOT)}")


def engine_processes_gone(timeout=10.0):
    """Waits until no browser-engine process of an earlier run is left: one
    still exiting would take the processor from the next run's start."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if subprocess.run(["pgrep", "-f", "QtWebEngineProcess"],
                          stdout=subprocess.DEVNULL).returncode != 0:
            break
        time.sleep(0.1)
    # And a moment for what the engine leaves to settle (its shared memory,
    # the display's resources): without it the next start-up measured
    # 20-30 ms slower, with music on or off alike.
    time.sleep(1)


def bench_startup_music(runs):
    """Music on against music off, the same program in turn: start to first
    paint, and to the first sound of the music box with music on. Needs the
    demo services' music site."""
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as on_dir, \
            tempfile.TemporaryDirectory(prefix="kivo-bench-") as off_dir:
        on, off = Path(on_dir), Path(off_dir)
        for work in (on, off):
            for name in ("kivo-launcher-probe", "kivo_browser_engine.so", "kivo_http_client.so"):
                shutil.copy2(BIN / name, work / name)
        (on / "Music configuration.ini").write_text(
            "[Music configuration]\nconfiguration=1\n")
        home = scratch_home(off)  # the same user for both
        sound = {**home, "KIVO_PROBE_SOUND": "1"}
        run_probe([str(on / "kivo-launcher-probe")], on, sound)
        engine_processes_gone()
        with_music, without = [], []
        for i in range(runs):
            log(f"start-up with music {i + 1}/{runs}")
            with_music.append(run_probe([str(on / "kivo-launcher-probe")], on, sound))
            engine_processes_gone()
            without.append(run_probe([str(off / "kivo-launcher-probe")], off, home))
            time.sleep(1)  # the same pause before each start
    return with_music, without


def music_pss(command, workdir, hold, env=None):
    """PSS KiB of a program and its engine processes hold seconds after its
    first sound (the program reports it), or None when nothing was heard."""
    proc = subprocess.run(command, cwd=workdir, capture_output=True, text=True,
                          timeout=hold + 120,
                          env={**os.environ, **(env or {})})
    values = dict(line.split(" ", 1) for line in proc.stdout.splitlines() if " " in line)
    if values.get("first_sound", "none") == "none" or "pss_kib" not in values:
        return None
    return int(values["pss_kib"])


def bench_music_memory(runs, hold=10):
    """With music on: ours (the launcher, music on, its engine playing the demo
    music site) against a bare engine view playing the same song page, in
    turn; PSS hold seconds after the first sound. Needs the demo services."""
    song = "http://127.0.0.1:18088/song/#hash=bench"
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as tmp:
        work = Path(tmp)
        for name in ("kivo-launcher-probe", "kivo_browser_engine.so", "kivo_http_client.so"):
            shutil.copy2(BIN / name, work / name)
        (work / "Music configuration.ini").write_text("[Music configuration]\nconfiguration=1\n")
        probe = {**scratch_home(work), "KIVO_PROBE_SOUND": "1", "KIVO_PROBE_HOLD": str(hold)}
        ours, bare = [], []
        for i in range(runs):
            log(f"memory with music {i + 1}/{runs}")
            ours.append(music_pss([str(work / "kivo-launcher-probe")], work, hold, probe))
            engine_processes_gone()
            bare.append(music_pss([str(BIN / "bench-bare-engine-music"), song, str(hold)], work,
                                  hold))
            engine_processes_gone()
    return ours, bare


def music_memory_row(ours, bare, hold):
    heard = [k for k in ours if k is not None], [k for k in bare if k is not None]
    if not heard[0] or not heard[1]:
        return (f"| memory with music on, {hold} s after the first sound | "
                f"{'no sound' if not heard[0] else ''} | {'no sound' if not heard[1] else ''} | — | "
                f"≤ 0.8×: **not met** |")
    o, b = median(heard[0]) / 1024, median(heard[1]) / 1024
    return (f"| memory with music on, {hold} s after the first sound (PSS, program and engine "
            f"processes) | {o:.0f} MiB ({min(heard[0]) / 1024:.0f}–{max(heard[0]) / 1024:.0f}) | "
            f"{b:.0f} MiB ({min(heard[1]) / 1024:.0f}–{max(heard[1]) / 1024:.0f}) | "
            f"{o / b:.2f}× | ≤ 0.8×: {verdict(o / b <= 0.8)} |")


# --- first download ----------------------------------------------------------

def port_open(port):
    with socket.socket() as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


def presses(command):
    """Runs a press benchmark; returns the address, the press times, the
    memory (PSS KiB of the program and its child processes) after them and,
    where the program reports it, before the first press."""
    proc = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if proc.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {proc.stderr[-2000:]}")
    engine_processes_gone()
    address, times, pss, idle = None, [], 0, 0
    for line in proc.stdout.splitlines():
        if line.startswith("address "):
            address = line[len("address "):]
        elif line.startswith("press "):
            times.append(float(line.split()[2]))
        elif line.startswith("pss_kib "):
            pss = int(line.split()[1])
        elif line.startswith("pss_idle_kib "):
            idle = int(line.split()[1])
    return address, times, pss, idle


def demo_services():
    """Starts the demo services unless something already answers on their
    port; returns the process to stop, or None."""
    if port_open(18088):
        return None
    services = subprocess.Popen([str(BIN / "kivo-demo-services")],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if port_open(18088):
            break
        time.sleep(0.1)
    return services


def bench_first_download(runs, count):
    """Ours: first presses, later presses, PSS after, PSS idle; and the
    reference's first, later and PSS."""
    ours = ([], [], [], [])
    ref = ([], [], [])
    for i in range(runs):
        log(f"first download {i + 1}/{runs}")
        address, t, pss, idle = presses([str(BIN / "bench-first-download"), DOWNLOAD_BUTTON,
                                         str(count)])
        ours[0].append(t[0])
        ours[1].extend(t[1:])
        ours[2].append(pss)
        ours[3].append(idle)
        _, t, pss, _ = presses([str(BIN / "bench-bare-engine-download"), address, str(count)])
        ref[0].append(t[0])
        ref[1].extend(t[1:])
        ref[2].append(pss)
    return address, ours, ref


SAVE_PRESSES = 5  # presses in each fresh process for the save dialogue mapped


def scratch_home(root):
    """A new user's home: a Downloads folder named in user-dirs.dirs, as a
    desktop session has it, holding a few files of the kinds the save
    dialogue lists; nothing cached yet."""
    home = root / "home"
    downloads = home / "Downloads"
    downloads.mkdir(parents=True)
    (home / ".config").mkdir()
    (home / ".config" / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    for name, data in (("说明.txt", "文字\n"), ("setup.exe", "MZ"), ("notes.pdf", "%PDF-1.4\n"),
                       ("photo.jpg", "\xff\xd8\xff"), ("archive.zip", "PK\x03\x04")):
        (downloads / name).write_text(data)
    return {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_CACHE_HOME": str(home / ".cache"), "XDG_DATA_HOME": str(home / ".local/share")}


def windows_gone(wm_class, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--class", wm_class],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        time.sleep(0.2)


def presses_to_dialog(command, wm_class, cwd, env):
    """One fresh process on this display with openbox: page 1's first icon
    pressed SAVE_PRESSES times with real input (XTest), each time until the
    window titled SAVE_TITLE is mapped on the X server, then cancelled with
    Escape; seconds of each press."""
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        return press_first_icon(wm_class, SAVE_PRESSES, first_link=False)
    finally:
        proc.terminate()
        proc.wait()
        windows_gone(wm_class)


def press_first_icon(wm_class, count, first_link):
    """Once the window of wm_class is up and settled: page 1's first icon
    pressed count times with real input (XTest), each time until the window
    titled SAVE_TITLE is mapped, then cancelled with Escape; page 1's link
    first where the page must be shown. Seconds of each press."""
    x, y = visible_window(wm_class, 60)
    time.sleep(2)  # painted and settled, as a user would find it
    # The window's 1-pixel border, then page 1's first icon (120 x 120 at
    # 41, 13 of the pages' area at 4, 75) and page 1's link (65 x 35 at
    # 72, 40).
    command = [str(BIN / "bench-press-to-window"), str(x + 1 + 4 + 41 + 60),
               str(y + 1 + 75 + 13 + 60), SAVE_TITLE, str(count)]
    if first_link:
        command += ["--first", str(x + 1 + 72 + 32), str(y + 1 + 40 + 17)]
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise RuntimeError(f"bench-press-to-window failed: {done.stderr[-2000:]}")
    return [float(line.split()[2]) for line in done.stdout.splitlines()
            if line.startswith("press ")]


def bench_dialog_mapped(runs):
    """The real program (a copy in a folder of its own, music off) and the
    bare dialogue, in turn, fresh processes each: (first presses, later
    presses) of each. Needs the demo services and openbox."""
    ours, bare = ([], []), ([], [])
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as tmp, desktop():
        work = Path(tmp)
        for name in ("kivo-launcher", "kivo_browser_engine.so", "kivo_http_client.so"):
            shutil.copy2(BIN / name, work / name)
        env = {**os.environ, **scratch_home(work)}
        programs = ((ours, [str(work / "kivo-launcher")], "kivo-launcher"),
                    (bare, [str(BIN / "bench-bare-save-dialog"), DOWNLOAD_NAME],
                     "bench-bare-save-dialog"))
        # A warm-up of each: the libraries, plug-ins and fonts in the page
        # cache, and the dialogue's settings file written once, as on a
        # machine where it has been used before.
        for _, command, wm_class in programs:
            presses_to_dialog(command, wm_class, work, env)
        for i in range(runs):
            log(f"press to save dialogue mapped {i + 1}/{runs}")
            for out, command, wm_class in programs:
                t = presses_to_dialog(command, wm_class, work, env)
                out[0].append(t[0])
                out[1].extend(t[1:])
    return ours, bare


# (Not the Windows section's labels: rows are found by these prefixes.)
DIALOG_ROWS = ("| press → Qt's save dialogue mapped, first press |",
               "| press → Qt's save dialogue mapped, later presses |")


def dialog_rows(mapped):
    """The rows of the save dialogue mapped, in DIALOG_ROWS' order."""
    (ofirst, olater), (bfirst, blater) = mapped
    first = (median(ofirst) * 1000, median(bfirst) * 1000)
    later = (median(olater) * 1000, median(blater) * 1000)
    return [
        f"{DIALOG_ROWS[0]} {first[0]:.0f} ms | {later[0]:.0f} ms (ours, later) | "
        f"{first[0] / later[0]:.2f}× | ≤ 1.3×: {verdict(first[0] / later[0] <= 1.3)} |",
        f"{DIALOG_ROWS[1]} {later[0]:.0f} ms | {later[1]:.0f} ms (bare dialogue, later; "
        f"{first[1]:.0f} ms first) | {later[0] / later[1]:.2f}× | (for the record) |",
    ]


# --- update transfer ---------------------------------------------------------

def timed(command, out, env=None):
    if out.exists():
        out.unlink()
    started = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, timeout=600, env=env)
    seconds = time.monotonic() - started
    size = out.stat().st_size
    out.unlink()
    if size != TRANSFER_MB * 1000000:
        raise RuntimeError(f"{command[0]} wrote {size} bytes")
    return seconds


@contextlib.contextmanager
def file_server():
    """The big file at full speed, rate-limited and from two hosts that cut
    every connection after a tenth of it: {"full": address, "limited": ...,
    "cutting": ..., "cutting2": ..., "sha256": its hash, "sent": a function
    giving the bytes the cutting hosts have sent so far}."""
    server = subprocess.Popen([str(BIN / "bench-file-server"), str(TRANSFER_MB),
                               str(RATE_LIMIT_MBPS)], stdout=subprocess.PIPE,
                              stdin=subprocess.PIPE, text=True)
    try:
        addresses = {}
        for _ in range(5):
            kind, address = server.stdout.readline().split()
            addresses[kind] = address

        def sent():
            server.stdin.write("sent\n")
            server.stdin.flush()
            return int(server.stdout.readline().split()[1])
        addresses["sent"] = sent
        yield addresses
    finally:
        server.terminate()
        server.wait()


def bench_box_transfer(runs):
    """The catalogue's download box against curl, the same file in turn:
    seconds each (ours from the press to the file complete, curl's whole run)."""
    with file_server() as addresses:
        ours, curl = [], []
        with tempfile.TemporaryDirectory(prefix="kivo-bench-") as tmp:
            out = Path(tmp) / Path(addresses["full"]).name
            for i in range(runs):
                log(f"download box transfer {i + 1}/{runs}")
                # From the press to the file complete (not to the save question).
                seconds = box(addresses["full"], tmp)["seconds"]
                if out.stat().st_size != TRANSFER_MB * 1000000:
                    raise RuntimeError(f"the download box wrote {out.stat().st_size} bytes")
                out.unlink()
                ours.append(seconds)
                curl.append(timed(["curl", "-sS", "-o", str(out), addresses["full"]], out))
        return ours, curl


def bench_transfer(runs, limited_runs):
    with file_server() as addresses:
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


# --- downloads that get through -----------------------------------------------

def box(address, folder, *options, env=None):
    """One run of the download box: {"offered": s, "seconds": s} as it printed them."""
    proc = subprocess.run([str(BIN / "bench-box-transfer"), address, folder, *options],
                          capture_output=True, text=True, timeout=600, env=env)
    if proc.returncode != 0:
        raise RuntimeError(f"bench-box-transfer failed: {proc.stderr[-2000:]}")
    return {line.split()[0]: float(line.split()[1]) for line in proc.stdout.splitlines()}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@contextlib.contextmanager
def proxy_server(names):
    """Debian's squid on a loopback port, caching nothing, resolving names to
    127.0.0.1 from a hosts file of its own; yields its address."""
    squid = shutil.which("squid") or "/usr/sbin/squid"
    with tempfile.TemporaryDirectory(prefix="kivo-bench-squid-") as tmp:
        os.chmod(tmp, 0o777)  # squid, started as root, drops to its own user
        port = free_port()
        Path(tmp, "hosts").write_text("".join(f"127.0.0.1 {n}\n" for n in names))
        Path(tmp, "squid.conf").write_text(
            f"http_port 127.0.0.1:{port}\nhosts_file {tmp}/hosts\ndns_nameservers 127.0.0.1\n"
            f"access_log none\ncache_log {tmp}/cache.log\npid_filename {tmp}/squid.pid\n"
            f"coredump_dir {tmp}\ncache deny all\ncache_mem 8 MB\npinger_enable off\n"
            "shutdown_lifetime 0 seconds\nhttp_access allow localhost\nhttp_access deny all\n")
        proc = subprocess.Popen([squid, "-N", "-f", f"{tmp}/squid.conf"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(200):
                if port_open(port):
                    break
                time.sleep(0.1)
            else:
                raise RuntimeError("squid did not start")
            yield f"http://127.0.0.1:{port}"
        finally:
            proc.terminate()
            proc.wait()


def bench_sources(runs):
    """The download box when a host fails, and both clients behind a proxy."""
    out = {"straight": [], "dead": [], "silent": [], "cut_wire": [], "cut_s": [],
           "box_direct": [], "box_proxy": [], "tx_direct": [], "tx_proxy": [], "curl_proxy": [],
           "lbox_direct": [], "lbox_proxy": [], "ltx_direct": [], "ltx_proxy": []}
    with file_server() as a, tempfile.TemporaryDirectory(prefix="kivo-bench-") as tmp:
        sha = ["--sha256", a["sha256"]]
        saved = Path(tmp) / Path(a["full"]).name
        dead = f"http://127.0.0.1:{free_port()}/bench/file.bin"  # nothing listens
        for i in range(runs):
            log(f"dead host, then its mirror {i + 1}/{runs}")
            out["straight"].append(box(a["full"], tmp, *sha, "--until-offer")["offered"])
            out["dead"].append(box(dead, tmp, *sha, "--mirror", a["full"],
                                   "--until-offer")["offered"])
        with socket.socket() as silent:
            # Connections are taken (the backlog) and never answered.
            silent.bind(("127.0.0.1", 0))
            silent.listen(64)
            address = f"http://127.0.0.1:{silent.getsockname()[1]}/bench/file.bin"
            for i in range(min(runs, 3)):
                log(f"silent host, then its mirror {i + 1}/{min(runs, 3)}")
                out["silent"].append(box(address, tmp, *sha, "--mirror", a["full"],
                                         "--until-offer")["offered"])
        for i in range(min(runs, 3)):
            log(f"two hosts that cut every tenth {i + 1}/{min(runs, 3)}")
            before = a["sent"]()
            out["cut_s"].append(box(a["cutting"], tmp, *sha, "--mirror", a["cutting2"])["seconds"])
            out["cut_wire"].append(a["sent"]() - before)
            if saved.stat().st_size != TRANSFER_MB * 1000000:
                raise RuntimeError(f"the download box wrote {saved.stat().st_size} bytes")
            saved.unlink()
        with proxy_server(["files.kivo.bench"]) as proxy:
            env = dict(os.environ, http_proxy=proxy)
            env.pop("no_proxy", None)
            env.pop("NO_PROXY", None)
            tx_out = Path(tmp) / "file.bin.tx"
            # At loopback's full speed, with curl through the same proxy as
            # the proxy's own ceiling; then at a link's speed (the server
            # limiting each connection), where the proxy is not the limit.
            for kind, prefix, count in (("full", "", runs), ("limited", "l", min(runs, 3))):
                direct = a[kind]
                named = direct.replace("127.0.0.1", "files.kivo.bench")
                for i in range(count):
                    log(f"behind a proxy, {kind} {i + 1}/{count}")
                    for key, address, e in ((prefix + "box_direct", direct, None),
                                            (prefix + "box_proxy", named, env)):
                        out[key].append(box(address, tmp, env=e)["seconds"])
                        saved.unlink()
                    out[prefix + "tx_direct"].append(
                        timed([str(BIN / "bench-transfer"), direct, str(tx_out)], tx_out))
                    out[prefix + "tx_proxy"].append(
                        timed([str(BIN / "bench-transfer"), named, str(tx_out)], tx_out, env))
                    if kind == "full":
                        out["curl_proxy"].append(
                            timed(["curl", "-sS", "-o", str(tx_out), named], tx_out, env))
    return out


def sources_lines(s):
    straight, dead = median(s["straight"]) * 1000, median(s["dead"]) * 1000
    silent = median(s["silent"])
    wire = median(s["cut_wire"]) / (TRANSFER_MB * 1e6)
    mbps = {k: TRANSFER_MB / median(v) for k, v in s.items()
            if k.endswith(("_direct", "_proxy"))}
    return [
        "## Downloads that get through",
        "",
        "The download box with a checked entry (its SHA-256) whose host fails and whose mirror",
        "serves the file (the demo server's update route on loopback), timed from the press to",
        "the save question, which comes with the answer's head: its first byte is on the way.",
        "The HTTP client is loaded before the clock starts, as the program's is by a press",
        "(the feed's fetch after the first paint loads it).",
        "A silent host takes the connection and never answers. The cut case is the whole",
        f"{TRANSFER_MB} MB file from two hosts that each drop every connection after a tenth of",
        "it, counted by the hosts themselves. Behind a proxy: Debian's squid on loopback,",
        "caching nothing, named by `http_proxy`, against the same transfers straight to the",
        "server, in turn: at loopback's full speed, where the proxy itself is the limit (curl",
        "through it shows its ceiling), and with the server limiting each connection to",
        f"{RATE_LIMIT_MBPS} MB/s, as a link would. {len(s['straight'])} runs ({len(s['silent'])} for",
        "the silent host, the cut case and the limited transfers).",
        "",
        "| figure | ours | reference | ratio | goal |",
        "|---|---:|---:|---:|---|",
        f"| host refused, press → first byte from its mirror | {dead:.1f} ms | {straight:.1f} ms "
        f"(straight to the mirror) | {dead / straight:.2f}× | ≤ 1.2×: "
        f"{verdict(dead / straight <= 1.2)} |",
        f"| host that never answers, press → first byte from its mirror | {silent:.1f} s | — | — "
        f"| ≤ 10 s: {verdict(silent <= 10)} |",
        f"| {TRANSFER_MB} MB cut 10 times across two hosts, bytes on the wire | "
        f"{median(s['cut_wire']) / 1e6:.1f} MB | {TRANSFER_MB} MB (the file) | {wire:.3f}× | "
        f"≤ 1.05×, verified: {verdict(wire <= 1.05)} |",
        *[f"| {what} through the proxy, {speed} | {mbps[p + key + '_proxy']:.0f} MB/s | "
          f"{mbps[p + key + '_direct']:.0f} MB/s (direct) | "
          f"{mbps[p + key + '_proxy'] / mbps[p + key + '_direct']:.2f}× | ≥ 0.9×: "
          f"{verdict(mbps[p + key + '_proxy'] / mbps[p + key + '_direct'] >= 0.9)} |"
          for p, speed in (("", "full speed"), ("l", f"{RATE_LIMIT_MBPS} MB/s a connection"))
          for key, what in (("box", "download box"), ("tx", "update transfer"))],
        f"| curl through the proxy, full speed (the proxy's ceiling) | "
        f"{TRANSFER_MB / median(s['curl_proxy']):.0f} MB/s | — | — | (for the record) |",
        "",
    ]


# --- decoding ----------------------------------------------------------------

def bench_decode(runs):
    proc = subprocess.run([str(BIN / "bench-decode"), "8", str(runs)], check=True,
                          capture_output=True, text=True)
    return [float(v) for v in proc.stdout.split()]


# --- Windows under 64-bit Wine --------------------------------------------------

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
SAVE_TITLE = "保存文件"
WINDOWS_PRESSES = 5


def winpath(path):
    """A host path as the Windows program names it (Wine's Z: drive)."""
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    """A 64-bit Wine prefix of the bench's own, made afresh in work (the
    fonts for the Windows names, as the Windows suites' prefix), with the
    Chinese locale compiled beside it (code page 936, as on the target
    systems). Its wineserver is kept running for the whole section, as
    Windows' own services are: no run pays for starting it."""

    def __init__(self, work):
        self.work = work
        locale = work / "locale"
        locale.mkdir()
        subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", str(locale / "zh_CN.UTF-8")],
                       check=True, capture_output=True)
        self.env = {**os.environ, "WINEPREFIX": str(work / "prefix"), "WINEARCH": "win64",
                    "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
                    "LANG": "zh_CN.UTF-8", "LC_ALL": "zh_CN.UTF-8", "LOCPATH": str(locale)}
        subprocess.run(["bash", str(ROOT / "tests" / "win" / "make_prefix.sh"),
                        self.env["WINEPREFIX"]], check=True, env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run([WINESERVER, "-p"], check=True, env=self.env)

    def close(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, stderr=subprocess.DEVNULL)

    def run(self, exe, *args, timeout=120, cwd=None):
        # Output goes through files, not pipes: the services Wine starts with
        # the first program inherit its handles and would hold a pipe open.
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            proc = subprocess.run([WINE, str(exe), *map(str, args)], stdout=out, stderr=err,
                                  timeout=timeout, env=self.env, cwd=cwd or self.work)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(proc.args, proc.returncode, out.read(), err.read())

    def popen(self, exe, *args, cwd=None):
        return subprocess.Popen([WINE, str(exe), *map(str, args)], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=self.env, cwd=cwd or self.work)


def wine_probe(wine, exe, *args, cwd=None):
    """A Windows program with the start-up probe under Wine: seconds from
    just before wine64 is started to the end of the first paint (the wall
    clock on both sides: Wine's monotonic clock is not the host's), widgets,
    working set KiB 3 s later and its peak, both read by the program itself."""
    started = time.time()
    proc = wine.run(exe, *args, timeout=60, cwd=cwd)
    values = dict(line.split(" ", 1) for line in proc.stdout.splitlines() if " " in line)
    if "first_paint_wall" not in values or "rss_kib" not in values:
        raise RuntimeError(f"{exe} under Wine reported nothing (exit {proc.returncode}): "
                           f"{proc.stderr[-2000:]}")
    return (float(values["first_paint_wall"]) - started, int(values["widgets"]),
            int(values["rss_kib"]), int(values["peak_kib"]))


def bench_windows_startup(wine, programs, runs):
    """programs: {name: (exe, args, working folder)}, run in turn after a
    warm-up of each; {name: [probe results]}."""
    for name, (exe, args, cwd) in programs.items():
        wine_probe(wine, exe, *args, cwd=cwd)
    out = {name: [] for name in programs}
    for i in range(runs):
        log(f"Windows start-up {i + 1}/{runs}")
        for name, (exe, args, cwd) in programs.items():
            out[name].append(wine_probe(wine, exe, *args, cwd=cwd))
    return out


def visible_window(wm_class, timeout):
    """The first visible X window of that class that answers, as the
    Windows suites find the program's (Wine makes and drops helper windows
    as a program starts)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", wm_class],
                               capture_output=True, text=True).stdout.split()
        for w in found:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w],
                                      capture_output=True, text=True)
            if geometry.returncode == 0:
                g = dict(line.split("=", 1) for line in geometry.stdout.split())
                return int(g["X"]), int(g["Y"])
        time.sleep(0.2)
    raise RuntimeError(f"no window of class {wm_class}")


def windows_presses(wine, exe, args, cwd, first_link):
    """One fresh process: page 1's first icon pressed WINDOWS_PRESSES times
    with real input, each time to the system's save dialogue being mapped
    (then cancelled with Escape); seconds of each press."""
    proc = wine.popen(exe, *args, cwd=cwd)
    try:
        return press_first_icon(Path(exe).name, WINDOWS_PRESSES, first_link)
    finally:
        proc.terminate()
        proc.wait()
        # Its windows gone before the next start looks for one.
        windows_gone(Path(exe).name)


def bench_windows_presses(wine, program, runs):
    ours, bare = ([], []), ([], [])
    with tempfile.TemporaryDirectory(prefix="kivo-bench-win-") as tmp:
        for i in range(runs):
            log(f"Windows press to save dialogue {i + 1}/{runs}")
            for out, exe, args, link in ((ours, program, [], True),
                                         (bare, WINDOWS_BIN / "bench-bare-save-dialog.exe",
                                          [DOWNLOAD_NAME], False)):
                t = windows_presses(wine, exe, args, tmp, link)
                out[0].append(t[0])
                out[1].extend(t[1:])
    return ours, bare


def bench_windows_transfer(wine, curl, runs):
    """The update transfer (the facility as the update sets it up) against
    curl.exe of the same libcurl source, both under Wine, in turn; seconds."""
    out = {"facility": [], "curl": []}
    with file_server() as addresses, \
            tempfile.TemporaryDirectory(prefix="kivo-bench-win-") as tmp:
        target = Path(tmp) / "file.bin"
        tools = {"facility": [WINE, str(WINDOWS_BIN / "bench-transfer.exe"), addresses["full"],
                              winpath(target)],
                 "curl": [WINE, str(curl), "-sS", "-o", winpath(target), addresses["full"]]}
        for i in range(runs):
            log(f"Windows transfer {i + 1}/{runs}")
            for name, command in tools.items():
                out[name].append(timed(command, target, wine.env))
    return out


def folder_bytes(folder):
    return sum(f.stat().st_size for f in Path(folder).rglob("*") if f.is_file())


def bare_installer(folder, out):
    """The bare window deployed as the program is: the same installer script,
    its stage holding the bare window under the program's name."""
    stage = folder.parent / "bare-stage"
    shutil.rmtree(stage, ignore_errors=True)
    stage.mkdir()
    shutil.copy2(folder / "bench-bare-window.exe", stage / "kivo-launcher.exe")
    files = folder.parent / "bare-files.nsh"
    files.write_text('Delete "$INSTDIR\\kivo-launcher.exe"\n')
    dirs = folder.parent / "bare-dirs.nsh"
    dirs.write_text("")
    size_kb = (folder_bytes(stage) + 1023) // 1024
    subprocess.run(["makensis", "-V2", "-INPUTCHARSET", "UTF8", f"-DSTAGE={stage}",
                    f"-DFILES={files}", f"-DDIRS={dirs}", "-DVERSION=1.0.0", "-DARCH=x86_64",
                    f"-DOUTFILE={out}", f"-DSIZE_KB={size_kb}", "-DHELP_LINK=http://127.0.0.1/",
                    "-DABOUT_LINK=http://127.0.0.1/",
                    str(ROOT / "packaging" / "windows" / "kivo-launcher.nsi")],
                   check=True, stdout=subprocess.DEVNULL)


def deploy_windows(work):
    """The program's folder as users get it (`cmake --install --strip`), the
    probe beside it; the bare window stripped the same way, in a folder of
    its own. Returns both folders."""
    program, bare = work / "program", work / "bare"
    subprocess.run(["cmake", "--install", str(WINDOWS_BUILD), "--prefix", str(program),
                    "--component", "program", "--strip"], check=True, stdout=subprocess.DEVNULL)
    bare.mkdir()
    strip = "x86_64-w64-mingw32-strip"
    subprocess.run([strip, "-o", str(bare / "bench-bare-window.exe"),
                    str(WINDOWS_BIN / "bench-bare-window.exe")], check=True)
    subprocess.run([strip, "-o", str(work / "kivo-launcher-probe.exe"),
                    str(WINDOWS_BIN / "kivo-launcher-probe.exe")], check=True)
    return program, bare


@contextlib.contextmanager
def desktop():
    """openbox on the display for the Windows rows, as on a user's desktop
    (the save dialogue is a window it maps); the Linux rows keep bare Xvfb."""
    wm = subprocess.Popen([str(ROOT / "scripts" / "with-desktop.sh"), "sh", "-c",
                           "echo ready; read _"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          text=True)
    try:
        if wm.stdout.readline().strip() != "ready":
            raise RuntimeError("openbox did not start")
        yield
    finally:
        wm.stdin.close()
        wm.wait(timeout=30)


def bench_windows(runs, curl):
    """Every Windows row, under one Wine prefix; a dict of the raw runs."""
    out = {}
    with tempfile.TemporaryDirectory(prefix="kivo-bench-wine-") as tmp, desktop():
        work = Path(tmp)
        program, bare = deploy_windows(work)
        # The probe runs from a folder of its own beside the program's (no
        # saved music setting, so the music stays off).
        probe_dir = work / "probe"
        probe_dir.mkdir()
        shutil.move(str(work / "kivo-launcher-probe.exe"), probe_dir / "kivo-launcher-probe.exe")
        subprocess.run(["cmake", "--build", str(WINDOWS_BUILD), "--target", "installer"],
                       check=True, stdout=subprocess.DEVNULL)
        bare_installer(bare, work / "bare-setup.exe")
        out["folder"] = (folder_bytes(program), folder_bytes(bare))
        out["files"] = (len(list(program.iterdir())), len(list(bare.iterdir())))
        out["installer"] = ((WINDOWS_BUILD / "kivo-launcher-setup.exe").stat().st_size,
                            (work / "bare-setup.exe").stat().st_size)
        wine = Wine(work)
        try:
            # Ours tells the texts it showed (outside both folders, which are
            # weighed), and the bare window shows the same.
            texts = "Z:" + str(work / "texts.txt").replace("/", "\\")
            wine.env["KIVO_PROBE_TEXTS"] = texts
            first = wine_probe(wine, probe_dir / "kivo-launcher-probe.exe", cwd=probe_dir)
            del wine.env["KIVO_PROBE_TEXTS"]
            widgets = first[1]
            runs_of = bench_windows_startup(wine, {
                "ours": (probe_dir / "kivo-launcher-probe.exe", [], probe_dir),
                "bare": (bare / "bench-bare-window.exe", [widgets, texts], bare)}, runs)
            out["widgets"], out["startup"] = widgets, runs_of
            services = demo_services()
            try:
                out["presses"] = bench_windows_presses(wine, program / "kivo-launcher.exe",
                                                       max(1, runs // 2 + 1))
            finally:
                if services:
                    services.terminate()
                    services.wait()
            out["transfer"] = bench_windows_transfer(wine, curl, runs)
            out["curl_version"] = wine.run(curl, "-V").stdout.splitlines()[0].strip()
        finally:
            wine.close()
    return out


def windows_runs(args, runs):
    if not args.windows_curl:
        return {"skipped": args.windows_skipped or "no Windows build was given"}
    return bench_windows(runs, Path(args.windows_curl))


def files(n):
    return f"{n} file" if n == 1 else f"{n} files"


def windows_lines(w, runs):
    if "skipped" in w:
        return ["## Windows under 64-bit Wine", "", f"Not run: {w['skipped']}.", ""]
    ours, bare = w["startup"]["ours"], w["startup"]["bare"]
    paint = (median([r[0] for r in ours]) * 1000, median([r[0] for r in bare]) * 1000)
    ws = (median([r[2] for r in ours]) / 1024, median([r[2] for r in bare]) / 1024)
    peak = (median([r[3] for r in ours]) / 1024, median([r[3] for r in bare]) / 1024)
    (ofirst, olater), (bfirst, blater) = w["presses"]
    first = (median(ofirst) * 1000, median(bfirst) * 1000)
    later = (median(olater) * 1000, median(blater) * 1000)
    mbps = {k: TRANSFER_MB / median(v) for k, v in w["transfer"].items()}
    folder = (w["folder"][0] / 1e6, w["folder"][1] / 1e6)
    setup = (w["installer"][0] / 1e6, w["installer"][1] / 1e6)
    return [
        "## Windows under 64-bit Wine",
        "",
        "The Release build for 64-bit Windows (mingw-w64, the static Qt of",
        "`scripts/build-qt-windows.sh`) and each reference built with the same tool chain and Qt,",
        "run in turn under `/usr/lib/wine/wine64` in a prefix of the bench's own (the fonts for",
        "the Windows names, the Chinese locale, code page 936) on this display with openbox.",
        "Start-up: from just before `wine64` starts the program to the end of MainWindow's first",
        "paint, by the wall clock (Wine's monotonic clock is not the host's), and the working set",
        "the program reads itself (`GetProcessMemoryInfo`) 3 s later, against the bare window",
        f"with the same number of widgets ({w['widgets']}, labels showing the texts ours showed, in their places and fonts) and the same manifest.",
        f"Runs: {runs}. Press to save dialogue: page 1's first icon pressed with real input",
        "(XTest) until the system's save dialogue (a native window under Wine) is mapped on the",
        "X server, then cancelled; the reference is a bare window whose button opens the same",
        f"dialogue with no request first. Fresh processes: {len(ofirst)} each, "
        f"{WINDOWS_PRESSES} presses in each.",
        f"Transfer: the {TRANSFER_MB} MB file from the Linux file server on loopback, the update's",
        f"facility against `curl.exe` built from the same libcurl source ({w['curl_version']}),",
        f"runs: {len(w['transfer']['curl'])} each in turn, whole runs timed. Deployed: the folder",
        "`cmake --install --strip` makes and the installer, against the bare window stripped and",
        "packed by the same installer script.",
        "",
        "| figure | Kivo launcher | reference | ratio | goal |",
        "|---|---:|---:|---:|---|",
        f"| start to first paint | {paint[0]:.0f} ms | {paint[1]:.0f} ms (bare window) | "
        f"{paint[0] / paint[1]:.2f}× | ≤ 1.1×: {verdict(paint[0] / paint[1] <= 1.1)} |",
        f"| working set 3 s after | {ws[0]:.1f} MiB | {ws[1]:.1f} MiB (bare window) | "
        f"{ws[0] / ws[1]:.2f}× | ≤ 1.15×: {verdict(ws[0] / ws[1] <= 1.15)} |",
        f"| peak working set | {peak[0]:.1f} MiB | {peak[1]:.1f} MiB (bare window) | "
        f"{peak[0] / peak[1]:.2f}× | (for the record) |",
        f"| press → save dialogue mapped, first | {first[0]:.0f} ms | {first[1]:.0f} ms (bare "
        f"dialogue) | {first[0] / first[1]:.2f}× | (for the record) |",
        f"| press → save dialogue mapped, later | {later[0]:.0f} ms | {later[1]:.0f} ms (bare "
        f"dialogue) | {later[0] / later[1]:.2f}× | (for the record) |",
        f"| update transfer, full speed | {mbps['facility']:.0f} MB/s | {mbps['curl']:.0f} MB/s "
        f"(`curl.exe`) | {mbps['facility'] / mbps['curl']:.2f}× | ≥ 0.9×: "
        f"{verdict(mbps['facility'] / mbps['curl'] >= 0.9)} |",
        f"| deployed folder | {folder[0]:.1f} MB ({files(w['files'][0])}) | {folder[1]:.1f} MB "
        f"({files(w['files'][1])}, bare window) | {folder[0] / folder[1]:.2f}× | ≤ 1.1×: "
        f"{verdict(folder[0] / folder[1] <= 1.1)} |",
        f"| installer | {setup[0]:.1f} MB | {setup[1]:.1f} MB (bare window) | "
        f"{setup[0] / setup[1]:.2f}× | (for the record) |",
        "",
        "What Wine adds that Windows would not: every start runs Wine's loader and its",
        "connection to the wineserver (kept running here) and maps Wine's own built-in system",
        "libraries, which the working set counts; the save dialogue is Wine's comdlg32 drawn",
        "through its X11 driver and mapped by openbox; sockets and file writes go through the",
        "wineserver and the Unix calls beneath. These weigh on the program and its reference",
        "alike; the absolute figures are Wine's, not a Windows machine's.",
        "",
    ]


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


def replace_section(section):
    """Puts section (its lines, "## title" first) into bench/RESULTS.md in
    place of the section of the same title, else before the decoding's."""
    text = RESULTS.read_text().split("\n")
    title = section[0]
    if title in text:
        start = text.index(title)
        end = next((i for i in range(start + 1, len(text)) if text[i].startswith("## ")),
                   len(text))
    else:
        start = end = text.index("## DecodeTransportText")
    RESULTS.write_text("\n".join(text[:start] + section + text[end:]))
    log(f"wrote its section into {RESULTS.relative_to(ROOT)}")


def verdict(ok):
    return "met" if ok else "**not met**"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=7, help="runs of each figure (default 7)")
    parser.add_argument("--quick", action="store_true", help="three runs, one rate-limited")
    parser.add_argument("--only-music", action="store_true",
                        help="only the memory with music on, printed (bench/RESULTS.md is left "
                             "as it is)")
    parser.add_argument("--hold", type=int, default=10,
                        help="seconds after the first sound when the memory with music on is "
                             "read (default 10; 600 for the ten-minute figure)")
    parser.add_argument("--only-sources", action="store_true",
                        help="only the downloads that get through (mirrors, cuts, a proxy): "
                             "printed, and their section of bench/RESULTS.md replaced (dated)")
    parser.add_argument("--only-startup", action="store_true",
                        help="only the start-up rows with music off: printed, and those rows "
                             "of bench/RESULTS.md replaced (dated)")
    parser.add_argument("--only-dialog", action="store_true",
                        help="only the press to the save dialogue mapped (openbox, real input): "
                             "printed, and those rows of bench/RESULTS.md replaced (dated)")
    parser.add_argument("--only-transfer", action="store_true",
                        help="only the update transfer at full speed against curl, printed "
                             "(bench/RESULTS.md is left as it is)")
    parser.add_argument("--windows-curl", metavar="CURL.EXE",
                        help="run the Windows rows under 64-bit Wine, against this curl.exe "
                             "(bench/run.sh passes it when the Windows build is there)")
    parser.add_argument("--windows-skipped", metavar="REASON",
                        help="why the Windows rows are not run (said in bench/RESULTS.md)")
    parser.add_argument("--only-windows", action="store_true",
                        help="only the Windows rows: printed, and their section of "
                             "bench/RESULTS.md replaced (dated)")
    args = parser.parse_args()
    runs = 3 if args.quick else max(1, args.runs)
    # The start-up rows sit within a few per cent of their goals, where
    # seven runs of either program spread wider than that; a run takes
    # four seconds, so these get more of them for a steadier median.
    startup_runs = runs if args.quick else max(runs, 15)
    limited_runs = 1 if args.quick else max(1, min(runs, 3))
    if args.only_music:
        services = demo_services()
        try:
            ours, bare = bench_music_memory(runs, args.hold)
        finally:
            if services:
                services.terminate()
                services.wait()
        print(music_memory_row(ours, bare, args.hold))
        print(f"memory with music ours, bare (KiB): {ours}, {bare}")
        return
    if args.only_sources:
        s = bench_sources(runs)
        when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        section = sources_lines(s)
        section[1:1] = ["", f"(This section alone: `bench/run.sh --only-sources` on {when}.)"]
        section += ["```", f"downloads that get through: {s!r}", "```", ""]
        print("\n".join(section))
        replace_section(section)
        return
    if args.only_windows:
        w = windows_runs(args, runs)
        when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        section = windows_lines(w, runs)
        section[1:1] = ["", f"(This section alone: `bench/run.sh --only-windows` on {when}.)"]
        section += ["```", f"Windows under Wine: {w!r}", "```", ""]
        print("\n".join(section))
        replace_section(section)
        return
    if args.only_startup:
        widgets, ours, floor = bench_startup(startup_runs)
        when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        rows = startup_rows(ours, floor)
        print("\n".join(rows))
        replace_lines(list(zip(STARTUP_ROWS, rows)) + [
            ("start-up ours (s, widgets, KiB, peak KiB): ",
             "start-up ours (s, widgets, KiB, peak KiB): " + repr(ours)),
            ("start-up bare: ", "start-up bare: " + repr(floor))],
            note=f"(The music-off rows alone: `bench/run.sh --only-startup` on {when}, "
                 f"{runs} runs, {widgets} widgets.)", after="## Start-up")
        return
    if args.only_dialog:
        services = demo_services()
        try:
            mapped = bench_dialog_mapped(max(1, runs // 2 + 1))
        finally:
            if services:
                services.terminate()
                services.wait()
        when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
        rows = dialog_rows(mapped)
        print("\n".join(rows))
        first_row = "| memory after the first download |"
        raw = "press to dialogue mapped ours, bare (first, later): "
        replace_lines([(DIALOG_ROWS[0], rows[0], first_row), (DIALOG_ROWS[1], rows[1], first_row),
                       (raw, raw + repr(mapped), "transfer full speed (s): ")],
                      note=f"(The rows of the dialogue mapped alone: `bench/run.sh --only-dialog` "
                           f"on {when}: the real program, a copy in a folder of its own with "
                           f"music off and a scratch home, started afresh on this display with "
                           f"openbox; page 1's first icon pressed with real input (XTest, the "
                           f"pointer arriving 300 ms before) until the X server maps the window "
                           f"titled {SAVE_TITLE}, then Escape; {SAVE_PRESSES} presses in each of "
                           f"{len(mapped[0][0])} fresh processes after a warm-up; the first press "
                           f"against the later ones, the bare dialogue of "
                           f"`bench/baresavedialog.cpp` in turn for the record.)",
                      after="## Press to save dialogue")
        return
    if args.only_transfer:
        full, _ = bench_transfer(runs, 0)
        print(f"{runs} runs each, in turn; median (slowest–fastest)")
        print(full_speed_row(full))
        print(f"transfer full speed (s): {full}")
        return

    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    widgets, ours, floor = bench_startup(startup_runs)
    services = demo_services()
    try:
        music_ours, music_off = bench_startup_music(runs)
        mem_ours, mem_bare = bench_music_memory(runs, args.hold)
        # Ten minutes each: one run, the two in turn, unless a quick run.
        long_ours, long_bare = ([], []) if args.quick else bench_music_memory(1, LONG_HOLD)
        address, dl, dref = bench_first_download(max(1, runs // 2 + 1), 5)
        mapped = bench_dialog_mapped(max(1, runs // 2 + 1))
    finally:
        if services:
            services.terminate()
            services.wait()
    full, limited = bench_transfer(runs, limited_runs)
    box, box_curl = bench_box_transfer(runs)
    sources = bench_sources(runs)
    decode = bench_decode(runs)
    windows = windows_runs(args, runs)

    mpaint = (median([r[0] for r in music_ours]) * 1000,
              median([r[0] for r in music_off]) * 1000)
    sounds = [r[4] for r in music_ours if r[4] is not None]
    msound = median(sounds) * 1000
    mbps = {k: TRANSFER_MB / median(v) for k, v in full.items()}
    lmbps = {k: TRANSFER_MB / median(v) for k, v in limited.items()}
    first, later = median(dl[0]) * 1000, median(dl[1]) * 1000
    pss, idle = median(dl[2]) / 1024, median(dl[3]) / 1024
    rfirst, rlater, rpss = median(dref[0]) * 1000, median(dref[1]) * 1000, median(dref[2]) / 1024
    bmbps, bcurl = TRANSFER_MB / median(box), TRANSFER_MB / median(box_curl)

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
        "## Start-up",
        "",
        f"From process start to the end of MainWindow's first paint, and resident memory 3 s",
        f"later, against a bare Qt Widgets program showing a 950 × 650 frameless window with the",
        f"same number of widgets ({widgets}), all labels: as many as ours showed texts at its first",
        f"paint show those texts, each in its place and font (ours writes them in a warm-up run),",
        f"and the rest are empty, so that the same glyphs are shaped and drawn. Both programs",
        f"carry the same probe (`bench/startupprobe.cpp`). {len(ours)} runs with music off, {runs} with",
        "music on.",
        "With music on, the first sound is the moment the engine reports the music box's page",
        "audible (its own audio monitor), on the demo music site.",
        "",
        "| figure | Kivo launcher | bare Qt window | ratio | goal |",
        "|---|---:|---:|---:|---|",
        *startup_rows(ours, floor),
        f"| start to first paint, music on, vs music off (ours, in turn) | {mpaint[0]:.0f} ms | "
        f"{mpaint[1]:.0f} ms | {mpaint[0] / mpaint[1]:.2f}× | ≤ 1.05×, the engine's start not "
        f"in it: {verdict(mpaint[0] / mpaint[1] <= 1.05)} |",
        f"| start to first sound, music on | {msound:.0f} ms | — | — | "
        f"(for the record; {len(sounds)} of {len(music_ours)} runs heard) |",
        music_memory_row(mem_ours, mem_bare, args.hold),
        (music_memory_row(long_ours, long_bare, LONG_HOLD) if long_ours else
         f"| memory with music on, {LONG_HOLD} s after the first sound | not measured (--quick) "
         f"| — | — | ≤ 0.8× |"),
        "",
        "The reference of the memory with music on is a bare Qt WebEngine view, never shown,",
        "playing the same song page of the demo music site (`bench/bareenginemusic.cpp`); the",
        "median, and in brackets the smallest and the largest run. After ten minutes: one run",
        "of each, in turn.",
        "",
        "## Press to save dialogue",
        "",
        f"From the press of the `{DOWNLOAD_BUTTON}` icon to the save dialogue being asked for",
        f"({address} on the demo services), through the hidden download box (our own HTTP",
        "client, loaded before the first press as the program's is by the feed's fetch after",
        "its first paint). The press comes with the pointer's arrival on the icon; each offer is saved",
        "into a scratch folder and its download ends before the next press. The reference",
        "is a bare Qt WebEngine view, made at the first request, loading the same address:",
        "what the download box cost before it had a client of its own.",
        f"{len(dref[0])} fresh processes each; \"later\" is every press after the first in them.",
        "Memory is the proportional set size of the program and its child processes, before",
        "the first press and a second after the last download.",
        "The dialogue mapped is timed from outside, as a user sees it, on this display with",
        "openbox: the real program (a copy in a folder of its own, music off, a scratch home",
        "with a Downloads folder) is started afresh, page 1's first icon is pressed with real",
        "input (XTest, the pointer arriving 300 ms before the press) until the X server maps",
        f"the window titled {SAVE_TITLE}, which Escape then cancels; {SAVE_PRESSES} presses in each",
        f"of {len(mapped[0][0])} fresh processes, after a warm-up of each. The first press is",
        "set against the later ones; the bare dialogue (`bench/baresavedialog.cpp`: a button",
        "opening the same dialogue with no request first) is run in turn for the record.",
        "",
        "| figure | Kivo launcher | reference | ratio | goal |",
        "|---|---:|---:|---:|---|",
        f"| first press | {first:.0f} ms | {rfirst:.0f} ms (bare engine view) | "
        f"{first / rfirst:.2f}× | ≤ 0.15×: {verdict(first / rfirst <= 0.15)} |",
        f"| later presses | {later:.1f} ms | {rlater:.1f} ms (bare engine view) | "
        f"{later / rlater:.2f}× | ≤ 1×: {verdict(later <= rlater)} |",
        *dialog_rows(mapped),
        f"| memory after the first download | {pss:.1f} MiB | {idle:.1f} MiB (ours, idle) | "
        f"{pss / idle:.2f}× | ≤ 1.3×: {verdict(pss / idle <= 1.3)} |",
        f"| memory of the bare engine view after its download | {rpss:.0f} MiB | — | — | "
        f"(for the record) |",
        "",
        "## Download box transfer",
        "",
        f"A {TRANSFER_MB} MB file from the demo server on loopback, saved to disk through the",
        "download box (our HTTP client, written as it arrives under a temporary name, renamed",
        "when complete) and by `curl`, in turn. Ours is timed from the press to the file's",
        f"completion, curl's whole run. {len(box)} runs each.",
        "",
        "| case | download box | curl | ratio | goal |",
        "|---|---:|---:|---:|---|",
        f"| full speed | {bmbps:.0f} MB/s | {bcurl:.0f} MB/s | {bmbps / bcurl:.2f}× | ≥ 0.9×: "
        f"{verdict(bmbps / bcurl >= 0.9)} |",
        "",
        "## Update transfer",
        "",
        f"The same {TRANSFER_MB} MB file from the demo server's update route on loopback, saved to",
        "disk. The facility is set up as the online update sets it up (five workers).",
        f"{len(full['curl'])} runs at full speed, the two in turn (the median, and in brackets",
        f"the slowest and the fastest run); {limited_runs} with the server limiting each",
        f"connection to {RATE_LIMIT_MBPS} MB/s.",
        "",
        "| case | transfer facility | reference | ratio | goal |",
        "|---|---:|---:|---:|---|",
        full_speed_row(full),
        f"| rate-limited, vs `aria2c -x5 -s5` | {lmbps['facility']:.1f} MB/s | "
        f"{lmbps['aria2c']:.1f} MB/s | {lmbps['facility'] / lmbps['aria2c']:.2f}× | ≥ 0.95×: "
        f"{verdict(lmbps['facility'] / lmbps['aria2c'] >= 0.95)} |",
        f"| rate-limited, vs `curl` | {lmbps['facility']:.1f} MB/s | {lmbps['curl']:.1f} MB/s | "
        f"{lmbps['facility'] / lmbps['curl']:.2f}× | ≥ 4×: "
        f"{verdict(lmbps['facility'] / lmbps['curl'] >= 4)} |",
        "",
        *sources_lines(sources),
        *windows_lines(windows, runs),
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
        f"start-up with music ours (s, widgets, KiB, peak KiB, sound s): {music_ours!r}",
        f"start-up with music off (same runs): {music_off!r}",
        f"memory with music on, {args.hold} s after the first sound, ours and bare (KiB): "
        f"{mem_ours!r}, {mem_bare!r}",
        f"press to dialogue ours (first, later, PSS KiB after, PSS KiB idle): {dl!r}",
        f"press to dialogue reference (first, later, PSS KiB): {dref!r}",
        f"press to dialogue mapped ours, bare (first, later): {mapped!r}",
        f"transfer full speed (s): {full}",
        f"transfer rate-limited (s): {limited}",
        f"download box transfer (s): {box}",
        f"curl beside it (s): {box_curl}",
        f"downloads that get through: {sources!r}",
        f"decode (MB/s): {decode}",
        f"Windows under Wine: {windows!r}",
        "```",
        "",
    ]
    RESULTS.write_text("\n".join(lines))
    log(f"wrote {RESULTS.relative_to(ROOT)}")
    print("\n".join(lines[8:64]))


if __name__ == "__main__":
    main()
