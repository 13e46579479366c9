"""What Orca says while the desktop program is worked from the keyboard.

    orca_check.py PROGRAM WORK

Runs where run_orca_e2e.sh puts it: Orca running on the display in DISPLAY
and the session bus, logging to ORCA_CHECK_LOG. WORK holds fruit.eng. Each
step waits for the phrases it expects, in order, rather than for a time.
"""

import json
import os
import re
import subprocess
import sys
import time

WAIT = 20.0
LOG = os.environ["ORCA_CHECK_LOG"]
PHRASE = re.compile(r" - SPEECH OUTPUT: '(.*?)' ?\{", re.S)


class Failure(Exception):
    pass


def phrases():
    """Everything Orca has said, each phrase on one line."""
    try:
        with open(LOG, errors="replace") as f:
            log = f.read()
    except FileNotFoundError:
        return []
    return [re.sub(r"\s*\n\s*", " ", m) for m in PHRASE.findall(log)]


class Heard:
    def __init__(self):
        self.seen = 0

    def wait(self, pattern, what):
        """Waits until Orca says a phrase matching pattern, after the last one
        waited for; returns it."""
        deadline = time.monotonic() + WAIT
        while True:
            said = phrases()
            for k in range(self.seen, len(said)):
                if re.fullmatch(pattern, said[k]):
                    self.seen = k + 1
                    print("  heard: %s" % said[k], flush=True)
                    return said[k]
            if time.monotonic() > deadline:
                raise Failure("Orca did not say %s (/%s/); it said, since the last step: %s" %
                              (what, pattern, said[self.seen:] or "nothing"))
            time.sleep(0.05)

    def settle(self):
        """Waits a moment for any further phrase of the same step; returns
        the step's phrases from the last one waited for."""
        time.sleep(0.4)
        said = phrases()
        for phrase in said[self.seen:]:
            print("  heard: %s" % phrase, flush=True)
        start = max(self.seen - 1, 0)
        self.seen = len(said)
        return said[start:]


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=20, capture_output=True,
                          text=True).stdout


def window_named(pattern):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], capture_output=True,
                               text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise Failure("no window named /%s/ appeared" % pattern)


def editor_tab_stops(check_template):
    """How many controls Tab stops at in the editor's dialog, as the layer
    reads editor.rc."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    dialogs = json.loads(subprocess.run([check_template, "--dump", os.path.join(root, "editor.rc")],
                                        check=True, capture_output=True, text=True).stdout)
    with open(os.path.join(root, "resource.h")) as f:
        editor = int(re.search(r"#define\s+IDD_EDITOR\s+(\d+)", f.read()).group(1))
    controls = [d for d in dialogs if d["id"] == editor][0]["controls"]
    return sum(1 for c in controls if c["style"] & 0x00010000)  # WS_TABSTOP


def tab_until(heard, arrived, where, stops=8):
    """Presses Tab, at most once round the window's `stops`, until what Orca
    says of a step passes arrived()."""
    for _ in range(stops):
        xdo("key", "Tab")
        heard.wait(r".+", "the next control")
        if arrived(heard.settle()):
            return
    raise Failure("Tab never reached %s" % where)


def check(program, work, stops):
    heard = Heard()
    heard.wait(r"Screen reader on\.", "that it is running")
    env = dict(os.environ, HOME=work)
    with open(os.path.join(work, "stderr"), "wb") as stderr:
        process = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=stderr)
    try:
        print("start", flush=True)
        heard.wait(r"Lexivane dialog Written by the Lexivane developers\.", "the dialog")
        heard.wait(r"Load\.\.\. push button\.", "the focused Load... button")

        print("Load, through GTK's chooser", flush=True)
        xdo("key", "space")
        window_named("^Save As$")
        heard.wait(r"Name: text\.", "the chooser's name field")
        xdo("key", "End")
        xdo("type", "--delay", 40, "fruit.eng")
        heard.wait(r"f\s*", "the echo of the name typed in GTK's chooser")
        xdo("key", "Return")
        title = r"Lexivane - \[%s/fruit\.eng\] dialog Written by the Lexivane developers\." % re.escape(work)
        heard.wait(title, "the dialog with its new title")
        heard.wait(r"Load\.\.\. push button\.", "the focus back on Load...")

        print("Tab to Add", flush=True)
        tab_until(heard, lambda said: said[-1] == "Add push button.", "Add", stops)

        print("the Add question, answered No", flush=True)
        xdo("key", "space")
        heard.wait(r"alert Lexivane\.?", "the question's box")
        heard.wait(r"Do you want to add new entry\? It will be added to the end\.", "the question")
        heard.wait(r"Yes push button\.", "the focused Yes")
        xdo("key", "n")
        heard.wait(r"Lexivane - \[.*\] dialog.*", "the dialog again")
        heard.wait(r"Add push button\.", "the focus back on Add")

        print("the list with its count, a row with its place, where-am-I; typing in the edit box, echoed key by key",
              flush=True)
        tab_until(heard, lambda said: said[-1] == "table with 3 rows 1 column.", "the list, with its count", stops)
        xdo("key", "Down")
        heard.wait(r"apple\.", "the first row")
        xdo("key", "KP_Enter")
        heard.wait(r"table cell\.", "where-am-I: the row's role")
        heard.wait(r"apple\.", "where-am-I: the row")
        heard.wait(r"column 1 of 1 row 1 of 3\.", "where-am-I: the row's place")
        tab_until(heard, lambda said: any(p.startswith("apple") for p in said), "the edit box", stops)
        xdo("key", "End")
        xdo("type", "--delay", 150, "kiwi")
        for c in "kiwi":
            heard.wait(re.escape(c) + r"\s*", "the echo of %s" % c)
        xdo("key", "BackSpace")
        heard.wait(r"backspace\s*", "the echo of BackSpace")

        print("Set keeps the focus, and says nothing of the list", flush=True)
        xdo("key", "Tab")
        heard.wait(r"Set push button\.", "Set")
        xdo("key", "space")
        heard.wait(r"space\s*", "the echo of Space")
        said = heard.settle()
        if any("list" in p or "table" in p or "Written by" in p for p in said):
            raise Failure("after Set Orca spoke of the list: %s" % said)
        xdo("key", "shift+Tab")
        heard.wait(r"applekiw.*", "the edit box's text, back from Set")

        print("the title on demand", flush=True)
        xdo("key", "Insert+KP_Enter")
        heard.wait(r"Lexivane - \[%s/fruit\.eng\]" % re.escape(work), "the title")
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(10)
    with open(os.path.join(work, "stderr"), "rb") as f:
        said = f.read()
    if said:
        raise Failure("standard error says: %r" % said[:3000])


def check_own_form(program, work):
    """Where GTK 3 is missing (an empty libgtk-3.so.0 found first), Load's
    form is read as it opens, echoes typing, reads the folder's rows, and
    loads the row picked with Return."""
    heard = Heard()
    heard.seen = len(phrases())
    nogtk = os.path.join(work, "nogtk")
    os.makedirs(nogtk, exist_ok=True)
    open(os.path.join(nogtk, "libgtk-3.so.0"), "wb").close()
    env = dict(os.environ, HOME=work, LD_LIBRARY_PATH=nogtk)
    with open(os.path.join(work, "stderr"), "wb") as stderr:
        process = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=stderr)
    try:
        print("Load, through the layer's own form", flush=True)
        heard.wait(r"Load\.\.\. push button\.", "the focused Load... button")
        xdo("key", "space")
        window_named("^Save As$")
        heard.wait(r"Save As dialog.*", "the form")
        heard.wait(r"File name: entry\.", "the form's name box")
        xdo("type", "--delay", 150, "fr")
        for c in "fr":
            heard.wait(re.escape(c) + r"\s*", "the echo of %s" % c)
        tab_until(heard, lambda said: any(p.startswith(work) for p in said), "the folder's list")
        xdo("key", "End")
        heard.wait(r"fruit\.eng\.", "the last row")
        xdo("key", "Return")
        title = r"Lexivane - \[%s/fruit\.eng\] dialog Written by the Lexivane developers\." % re.escape(work)
        heard.wait(title, "the dialog with its new title")
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(10)


def main():
    try:
        check(sys.argv[1], sys.argv[2], editor_tab_stops(sys.argv[3]))
        check_own_form(sys.argv[1], sys.argv[2])
    except Failure as e:
        print("FAIL (orca): %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
