#!/usr/bin/env python3
"""Sets each level's par time and countdown from the built-in player's times.

    python3 scripts/level_figures.py build/excavator

runs `--autoplay all` headless and writes into the level files (assets/levels/): par = twice
the player's time rounded up to 5 s; the countdown of the timed levels = its time times the
margin below rounded up to 10 s (the margin shrinks as the levels go on, so the clock
tightens). The countdown written in a level's help text follows. Run it after retuning the
machines; tests/scripted_runs_test.cpp checks the figures still hold.
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

PAR_MARGIN = 2.0
TIMER_MARGIN = {6: 4.0, 7: 3.5, 8: 3.0}
LEVELS = os.path.join(os.path.dirname(__file__), "..", "assets", "levels")


def up(v, step):
    return int(math.ceil(v / step - 1e-9) * step)


def clock(s):
    """A countdown as the help texts say it: "1 minute 40 seconds"."""
    m, r = divmod(int(s), 60)
    parts = []
    if m:
        parts.append("%d minute%s" % (m, "s" if m > 1 else ""))
    if r or not m:
        parts.append("%d seconds" % r)
    return " ".join(parts)


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/excavator"
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([exe, "--headless", "--autoplay", "all", "--data-dir", data], capture_output=True, text=True).stdout
    bot = {int(m.group(1)): float(m.group(2)) for m in re.finditer(r"level (\d+): won in ([\d.]+) s", out)}
    if len(bot) != 8:
        sys.exit("the built-in player did not win every level:\n" + out)
    for n, t in sorted(bot.items()):
        path = os.path.join(LEVELS, "level_%d.json" % n)
        text = open(path).read()
        r = json.loads(text)
        par = up(t * PAR_MARGIN, 5)
        # One number a line in the files, so each is rewritten in place and the layout stays as written.
        text = re.sub(r'("par": )[\d.]+', lambda m: m.group(1) + str(par), text, count=1)
        if n in TIMER_MARGIN:
            new = up(t * TIMER_MARGIN[n], 10)
            old = int(r["countdown"])
            text = re.sub(r'("countdown": )[\d.]+', lambda m: m.group(1) + str(new), text, count=1)
            text = text.replace(json.dumps(r["instruction"], ensure_ascii=False),
                                json.dumps(r["instruction"].replace(clock(old), clock(new)), ensure_ascii=False), 1)
        print("level %d: player %.1f s, par %d s, countdown %s" % (n, t, par, new if n in TIMER_MARGIN else "-"))
        json.loads(text)
        open(path, "w").write(text)

if __name__ == "__main__":
    main()
