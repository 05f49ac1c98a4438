#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real window through its accessibility tree and saves pictures of every page.

  screenshots.py BINARY OUT_DIR LANGUAGE

Runs inside the display and session buses that scripts/screenshots.sh sets up. The window starts
with LANGUAGE ("en" or "de") stored in a fresh settings folder, switches test mode on, runs the
quick optimization, scans and optimizes on the portfolio page, calculates the expected value of
the first option, loads the test book on the positions page, and saves into OUT_DIR, at the
window's opening size: each page as it opens (quick-optimization-LANG.png,
portfolio-optimization-LANG.png, expected-value-LANG.png, positions-LANG.png) and each page
scrolled to its end (quick-optimization-charts-LANG.png, portfolio-optimization-lower-LANG.png
with the recommended portfolio chosen, expected-value-results-LANG.png, positions-detail-LANG.png
with the riskiest put and its roll candidates), the options table with the option's detail view
and IV chart (portfolio-options-LANG.png) and the table's last columns
(portfolio-options-columns-LANG.png), and the expected value's charts
(expected-value-charts-LANG.png). Elements are found by the texts the user reads."""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

WINDOW_SIZE = (1400, 800)  # the opening size
# Wheel steps that take any page from its top to its end.
SCROLL_TO_END = 60
# Wheel steps that bring the expected-value page's charts, below its settings, to the top.
CHARTS_TO_TOP = 12
# Wheel steps that bring the portfolio page's options tile (table and detail view) into sight.
OPTIONS_TO_TOP = 16
# A row of the options table once it is in sight, and the sideways wheel steps to its last column.
TABLE_ROW_Y = 150
TABLE_TO_END = 30
RUN_TIMEOUT_S = 120

TEXTS = {
    "en": {
        "help": "Help", "test_mode": "Test mode (dummy data)",
        "quick": "Quick Optimization", "portfolio": "Portfolio Optimization", "ev": "Beta: Expected Value",
        "optimize": "Optimize", "scan": "Scan IB", "calculate": "Calculate Expected Value",
        "positions": "My Positions", "load": "Load positions",
    },
    "de": {
        "help": "Hilfe", "test_mode": "Testmodus (Dummy-Daten)",
        "quick": "Schnell-Optimierung", "portfolio": "Portfolio-Optimierung", "ev": "Beta: Erwartungswert",
        "optimize": "Optimieren", "scan": "Scan IB", "calculate": "Erwartungswert berechnen",
        "positions": "Meine Positionen", "load": "Positionen laden",
    },
}


class Window:
    def __init__(self, binary, language):
        self.home = tempfile.mkdtemp(prefix="velmora-shots-")
        config = os.path.join(self.home, "Velmora")
        os.makedirs(config)
        with open(os.path.join(config, "Velmora.conf"), "w") as f:
            f.write(f"[app]\nlanguage={language}\n")
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.home,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb")
        self.proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.root = self._find_application()
        self.window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora v"],
                                        stdout=subprocess.PIPE, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowmove", self.window_id, "0", "0"], check=True)
        subprocess.run(["xdotool", "windowsize", self.window_id, *map(str, WINDOW_SIZE)], check=True)
        time.sleep(1.0)

    def _find_application(self):
        for _ in range(200):
            if self.proc.poll() is not None:
                raise RuntimeError(f"the window program ended with code {self.proc.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == "Velmora" and app.childCount:
                    return app
            time.sleep(0.1)
        raise RuntimeError("the window did not appear in the accessibility tree")

    def _nodes(self, node=None):
        node = node or self.root
        yield node
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from self._nodes(child)

    @staticmethod
    def _showing(node):
        return node.getState().contains(pyatspi.STATE_SHOWING)

    @staticmethod
    def _enabled(node):
        return node.getState().contains(pyatspi.STATE_SENSITIVE)

    def find(self, name, role, must_show=True, timeout=15, starts=False):
        # Pages and their widgets may still be on their way into the tree on a busy machine.
        end = time.time() + timeout
        while True:
            for node in self._nodes():
                named = node.name.startswith(name) if starts else (node.name == name)
                if node.getRoleName() == role and named and (not must_show or self._showing(node)):
                    return node
            if time.time() > end:
                raise LookupError(f"no {role} named {name!r}")
            time.sleep(0.2)

    def status_text(self):
        for node in self._nodes():
            if node.getRoleName() == "status bar":
                return node.name
        return ""

    def click(self, node):
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=True)
        time.sleep(0.4)

    def menu(self, title, entry):
        self.click(self.find(title, "menu item"))
        self.click(self.find(entry, "menu item"))

    def run_button(self, name):
        """Clicks a button that is disabled while its run goes, and waits until the run has ended
        and the window has painted its results."""
        button = self.find(name, "push button")
        status = self.status_text()
        self.click(button)
        start = time.time()
        time.sleep(1.0)
        # Runs that report in the status bar are over when it changes; the others get a few seconds.
        while time.time() - start < RUN_TIMEOUT_S:
            if self._enabled(button) and (self.status_text() != status or time.time() - start > 5):
                time.sleep(1.5)
                return
            time.sleep(0.2)
        raise TimeoutError(f"{name!r} did not finish within {RUN_TIMEOUT_S} s")

    def scroll_page(self, steps):
        """Turns the wheel over the page's scroll bar at the window's right edge: down for
        positive steps, up for negative ones (over a chart the wheel would zoom it instead)."""
        subprocess.run(["xdotool", "mousemove", str(WINDOW_SIZE[0] - 4), str(WINDOW_SIZE[1] // 2)], check=True)
        for _ in range(abs(steps)):
            subprocess.run(["xdotool", "click", "5" if steps > 0 else "4"], check=True)
        time.sleep(0.8)

    def scroll_table_right(self):
        """Turns the wheel sideways over the options table (at the top of the window once the
        options tile is in sight) until its last columns show."""
        subprocess.run(["xdotool", "mousemove", str(WINDOW_SIZE[0] // 2), str(TABLE_ROW_Y)], check=True)
        for _ in range(TABLE_TO_END):
            subprocess.run(["xdotool", "click", "7"], check=True)
        time.sleep(0.8)

    def shot(self, path):
        # A pointer left over a button would show it hovered.
        subprocess.run(["xdotool", "mousemove", "20", str(WINDOW_SIZE[1] - 60)], check=True)
        time.sleep(0.3)
        subprocess.run(["import", "-window", self.window_id, path], check=True)
        print(f"screenshots: {path}")

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def main():
    binary, out_dir, language = sys.argv[1], sys.argv[2], sys.argv[3]
    texts = TEXTS[language]
    window = Window(binary, language)
    try:
        window.menu(texts["help"], texts["test_mode"])

        window.click(window.find(texts["quick"], "list item"))
        window.run_button(texts["optimize"])
        window.shot(os.path.join(out_dir, f"quick-optimization-{language}.png"))
        window.scroll_page(SCROLL_TO_END)
        window.shot(os.path.join(out_dir, f"quick-optimization-charts-{language}.png"))

        window.click(window.find(texts["portfolio"], "list item"))
        window.run_button(texts["scan"])
        window.run_button(texts["optimize"])
        window.scroll_page(SCROLL_TO_END)
        # The recommended portfolio (its line starts with the star), so that the metrics and the
        # selected options show figures.
        window.click(window.find("\u2b50", "list item", starts=True))
        window.shot(os.path.join(out_dir, f"portfolio-optimization-lower-{language}.png"))
        window.scroll_page(-SCROLL_TO_END)
        window.shot(os.path.join(out_dir, f"portfolio-optimization-{language}.png"))
        window.scroll_page(OPTIONS_TO_TOP)
        window.shot(os.path.join(out_dir, f"portfolio-options-{language}.png"))
        window.scroll_table_right()
        window.shot(os.path.join(out_dir, f"portfolio-options-columns-{language}.png"))

        window.click(window.find(texts["ev"], "list item"))
        window.run_button(texts["calculate"])
        # Calculate brings the charts, below the settings, to the top.
        window.shot(os.path.join(out_dir, f"expected-value-charts-{language}.png"))
        window.scroll_page(-SCROLL_TO_END)
        window.shot(os.path.join(out_dir, f"expected-value-{language}.png"))
        window.scroll_page(SCROLL_TO_END)
        window.shot(os.path.join(out_dir, f"expected-value-results-{language}.png"))

        window.click(window.find(texts["positions"], "list item"))
        window.run_button(texts["load"])
        window.shot(os.path.join(out_dir, f"positions-{language}.png"))
        # The riskiest put, chosen on loading, may be rolled: its detail shows the candidates.
        window.scroll_page(SCROLL_TO_END)
        window.shot(os.path.join(out_dir, f"positions-detail-{language}.png"))
    finally:
        window.close()


if __name__ == "__main__":
    main()
