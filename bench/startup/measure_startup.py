#!/usr/bin/env python3
"""Start-up time and memory of the real window program, measured from outside.

  measure_startup.py [BIN] [--runs N]

Starts BIN (default build/bin/velmora) N times under one Xvfb display and reports, per run and as
the median: the time from process start until its main window is mapped and visible (polled
with xdotool every few milliseconds), and the peak resident memory (VmHWM) two seconds later.
Needs the Debian packages xvfb and xdotool."""
import argparse, os, shutil, statistics, subprocess, sys, tempfile, time

# A desktop has a session bus; without one Qt spawns dbus-launch at start, which no user pays.
if "DBUS_SESSION_BUS_ADDRESS" not in os.environ and shutil.which("dbus-run-session"):
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)

parser = argparse.ArgumentParser()
parser.add_argument("binary", nargs="?", default="build/bin/velmora")
parser.add_argument("--runs", type=int, default=7)
args = parser.parse_args()
binary = os.path.abspath(args.binary)
for tool in ("Xvfb", "xdotool"):
    if not shutil.which(tool):
        sys.exit(f"measure_startup: {tool} is missing (apt-get install xvfb xdotool)")

display = ":%d" % (150 + os.getpid() % 50)
xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.0)
home = tempfile.mkdtemp(prefix="velmora-start-")
env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home, QT_QPA_PLATFORM="xcb")

times, memory = [], []
try:
    for run in range(args.runs):
        start = time.perf_counter()
        app = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # xdotool's own --sync polls only every half second, so poll here.
        found = None
        while time.perf_counter() - start < 30:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora v"],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if found.returncode == 0:
                break
            time.sleep(0.005)
        elapsed = time.perf_counter() - start
        time.sleep(2.0)
        peak_kb = 0
        with open(f"/proc/{app.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak_kb = int(line.split()[1])
        app.terminate()
        app.wait(timeout=10)
        if found.returncode != 0:
            sys.exit("measure_startup: the window never appeared")
        times.append(elapsed * 1000.0)
        memory.append(peak_kb / 1024.0)
        print(f"run {run + 1}: window visible after {elapsed * 1000.0:7.1f} ms, peak RSS {peak_kb / 1024.0:6.1f} MB")
finally:
    xvfb.terminate()
    shutil.rmtree(home, ignore_errors=True)

print(f"median of {len(times)} runs: window visible after {statistics.median(times):.1f} ms, "
      f"peak RSS {statistics.median(memory):.1f} MB (targets: 400 ms, 60 MB)")
