#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up time and memory of the real window program, measured from outside.

  measure_startup.py [BIN] [--runs N]

Starts BIN (default build/bin/velmora) N times under one Xvfb display and reports, per run and as
the median: the time from process start until its main window is mapped, until its first frame
is painted, and the peak resident memory (VmHWM) two seconds later. The display is watched by
first_frame_probe (built beside BIN when Xlib is present); without it, only the mapping is seen,
by polling xdotool. Needs the Debian packages xvfb (and xdotool without the probe)."""
import argparse, os, shutil, signal, statistics, subprocess, sys, tempfile, time

# A desktop has a session bus; without one Qt spawns dbus-launch at start, which no user pays.
if "DBUS_SESSION_BUS_ADDRESS" not in os.environ and shutil.which("dbus-run-session"):
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)

parser = argparse.ArgumentParser()
parser.add_argument("binary", nargs="?", default="build/bin/velmora")
parser.add_argument("--runs", type=int, default=7)
args = parser.parse_args()
binary = os.path.abspath(args.binary)
probe = os.path.join(os.path.dirname(binary), "first_frame_probe")
if not os.access(probe, os.X_OK):
    probe = None
for tool in ("Xvfb",) if probe else ("Xvfb", "xdotool"):
    if not shutil.which(tool):
        sys.exit(f"measure_startup: {tool} is missing (apt-get install xvfb xdotool)")

display = ":%d" % (150 + os.getpid() % 50)
xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.0)
home = tempfile.mkdtemp(prefix="velmora-start-")
env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home, QT_QPA_PLATFORM="xcb")

def start_with_probe():
    out = subprocess.run([probe, "Velmora v", binary], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout.split()
    if len(out) != 3 or float(out[2]) < 0:
        sys.exit("measure_startup: the window never painted")
    return int(out[0]), float(out[1]), float(out[2])


def start_with_xdotool():
    start = time.perf_counter()
    app = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # xdotool's own --sync polls only every half second, so poll here.
    while time.perf_counter() - start < 30:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora v"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if found.returncode == 0:
            return app.pid, (time.perf_counter() - start) * 1000.0, None
        time.sleep(0.005)
    sys.exit("measure_startup: the window never appeared")


mapped, painted, memory = [], [], []
try:
    for run in range(args.runs):
        pid, mapped_ms, painted_ms = start_with_probe() if probe else start_with_xdotool()
        time.sleep(2.0)
        peak_kb = 0
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak_kb = int(line.split()[1])
        os.kill(pid, signal.SIGTERM)
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass  # started by the probe: not our child
        time.sleep(0.3)
        mapped.append(mapped_ms)
        memory.append(peak_kb / 1024.0)
        report = f"run {run + 1}: window mapped after {mapped_ms:7.1f} ms"
        if painted_ms is not None:
            painted.append(painted_ms)
            report += f", first frame painted after {painted_ms:7.1f} ms"
        print(report + f", peak RSS {peak_kb / 1024.0:6.1f} MB")
finally:
    xvfb.terminate()
    shutil.rmtree(home, ignore_errors=True)

summary = f"median of {len(mapped)} runs: mapped after {statistics.median(mapped):.1f} ms"
if painted:
    summary += f", first frame painted after {statistics.median(painted):.1f} ms"
print(summary + f", peak RSS {statistics.median(memory):.1f} MB (targets: first frame 400 ms, 60 MB)")
