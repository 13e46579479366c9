"""The desktop program as a screen reader sees it: the real window read
through AT-SPI while xdotool works it as a person would.

    a11y_check.py SCENARIO PROGRAM CHECK_TEMPLATE WORK

Runs on the X display in DISPLAY and the session bus in
DBUS_SESSION_BUS_ADDRESS, both the caller's own. PROGRAM is started in WORK
(which holds fruit.eng) with HOME there. CHECK_TEMPLATE reads editor.rc for
the controls' places, in dialog units, their captions and their order.
SCENARIO:

  tree         the dialog, its buttons, a Load, a row, Tab, the Add question
               (under which the dialog's buttons take no press)
  gtk_chooser  the same after GTK's chooser was opened once and cancelled,
               as GTK brings its own accessibility along, and once more with
               a name the file dialog refuses
  absent       the program runs but is not on the desktop (NO_AT_BRIDGE=1)
"""

import json
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

ROOT = os.path.dirname(os.path.abspath(__file__))
DEFINES = {
    "List": "IDC_ENTRY_LIST", "Load": "IDC_LOAD", "Save": "IDC_SAVE", "Edit": "IDC_ENTRY_TEXT",
    "Set": "IDC_SET", "Close": "IDC_CLOSE", "Add": "IDC_ADD", "Delete": "IDC_DELETE",
}
ROWS = ["apple", "Caf\u00e9", "berry"]  # fruit.eng as the list shows it
WAIT = 15.0


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def say(*what):
    """A line of what was read, for the test's log."""
    print(*what, flush=True)


# ---- The program and the display ----

class Program:
    def __init__(self, program, work):
        self.work = work
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work + "/.config",
                   XDG_DATA_HOME=work + "/.local/share", XDG_CACHE_HOME=work + "/.cache",
                   XDG_STATE_HOME=work + "/.local/state")
        self.stderr = open(os.path.join(work, "stderr"), "wb")
        self.process = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)
        out = subprocess.run(["timeout", "15", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                              "^Lexivane$"], capture_output=True, text=True).stdout.split()
        if not out:
            fail("the dialog did not appear")
        self.window = out[0]

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.stderr.close()
        with open(os.path.join(self.work, "stderr"), "rb") as f:
            said = f.read()
        if said:
            fail("standard error says: %r" % said[:3000])


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=20)


def keys_to(window, *keys):
    xdo("windowfocus", "--sync", window)
    xdo("key", "--delay", 40, *keys)


WS_TABSTOP = 0x00010000


def load_template(check_template):
    """The editor's dialog as the layer reads editor.rc, and the ids that
    resource.h defines."""
    dialogs = json.loads(subprocess.run([check_template, "--dump", ROOT + "/../../resources/editor.rc"],
                                        check=True, capture_output=True, text=True).stdout)
    with open(ROOT + "/../../resources/resource.h") as f:
        ids = {k: int(v) for k, v in re.findall(r"#define\s+(\w+)\s+(-?\d+)", f.read())}
    return [d for d in dialogs if d["id"] == ids["IDD_EDITOR"]][0], ids


def is_push_button(c):
    return c["class"].lower() == "button" and (c["style"] & 0xF) in (0, 1)


def read_name(c):
    """A control's caption as a screen reader names it: '&' marks the
    mnemonic and drops out, '&&' is one '&'."""
    return re.sub("&(.)", r"\1", bytes.fromhex(c["text_hex"]).decode("cp1252"))


class Dialog:
    """Clicks on the dialog's controls, placed in dialog units, and the
    controls as its template gives them."""

    def __init__(self, window, check_template):
        self.window = window
        template, ids = load_template(check_template)
        self.cx, self.cy = template["cx"], template["cy"]
        self.controls = template["controls"]  # template order
        by_id = {c["id"]: c for c in self.controls}
        self.named = {name: by_id[ids[define]] for name, define in DEFINES.items()}
        self.places = {name: (c["x"], c["y"], c["cx"], c["cy"]) for name, c in self.named.items()}

    def captions(self):
        """The push buttons' names, in template order."""
        return [read_name(c) for c in self.controls if is_push_button(c)]

    def caption(self, name):
        return read_name(self.named[name])

    def click_du(self, x, y):
        geometry = subprocess.run(["xdotool", "getwindowgeometry", self.window], capture_output=True,
                                  text=True).stdout
        w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
        xdo("mousemove", "--window", self.window, x * w // self.cx, y * h // self.cy, "click", 1)

    def click(self, name):
        x, y, cx, cy = self.places[name]
        self.click_du(x + cx // 2, y + cy // 2)

    def click_row(self, k):
        # Rows are 8 units high, inside the list's frame.
        x, y, _, _ = self.places["List"]
        self.click_du(x + 50, y + 8 * k + 5)


def other_window(main, name_pattern):
    """Waits for a visible window other than the dialog whose name matches."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                               capture_output=True, text=True).stdout.split()
        found = [w for w in found if w != main]
        if found:
            return found[0]
        time.sleep(0.1)
    fail("no window named /%s/ appeared" % name_pattern)


# ---- The accessibility tree ----

class Events:
    """The focus events the program sends, in the order they come."""

    def __init__(self):
        self.focused = []
        self.listener = Atspi.EventListener.new(self.heard)
        self.listener.register("object:state-changed:focused")

    def heard(self, event):
        if event.detail1 != 1:
            return
        try:
            app = event.source.get_application()
            if app is None or app.get_name() != "lexivane":
                return
            self.focused.append(describe(event.source))
        except GLib.Error:
            self.focused.append("(gone)")


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, test):
    """Serves the bus's events until test() gives a true value, which it returns."""
    deadline = time.monotonic() + WAIT
    last = None
    while True:
        pump()
        try:
            got = test()
        except GLib.Error as e:
            got, last = None, str(e)
        if got:
            return got
        if time.monotonic() > deadline:
            seen = "; ".join("%s %s" % (describe(w), sorted(states(w))) for w in windows())
            fail("waited in vain for %s%s; the program's windows: %s" %
                 (what, " (%s)" % last if last else "", seen or "none"))
        time.sleep(0.05)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "lexivane":
            app.clear_cache()
            return app
    return None


def children(o):
    return [o.get_child_at_index(i) for i in range(o.get_child_count())]


def states(o):
    return {s.value_nick for s in o.get_state_set().get_states()}


def describe(o):
    return "%s %r" % (o.get_role_name(), o.get_name())


def text_of(o):
    return Atspi.Text.get_text(o, 0, -1)


def windows():
    """The program's top-level windows on the desktop, newest last."""
    app = application()
    return children(app) if app else []


def the_dialog():
    shown = [w for w in windows() if w.get_role() == Atspi.Role.DIALOG]
    return shown[0] if len(shown) == 1 else None


def controls(dialog, role):
    return [c for c in children(dialog) if c.get_role() == role]


def buttons(dialog):
    return {b.get_name(): b for b in controls(dialog, Atspi.Role.PUSH_BUTTON)}


# ---- The checks ----

def check_start(gui, dialog):
    if dialog.get_name() != "Lexivane":
        fail("the dialog is named %r" % dialog.get_name())
    if "active" not in states(dialog):
        fail("the dialog is not active: %s" % sorted(states(dialog)))
    found = buttons(dialog)
    if sorted(found) != sorted(gui.captions()):
        fail("the push buttons are %s, expected %s" % (sorted(found), sorted(gui.captions())))
    sensitive = sorted(n for n, b in found.items() if "sensitive" in states(b))
    focused = sorted(n for n, b in found.items() if "focused" in states(b))
    say("start:", describe(dialog), "buttons", sorted(found), "sensitive", sensitive, "focused", focused)
    load = gui.caption("Load")
    if sensitive != [load] or focused != [load]:
        fail("at start the sensitive buttons are %s and the focused %s, expected only %s" %
             (sensitive, focused, load))


def check_form(folder):
    """The layer's own save form as a screen reader reads it: active, the
    focus in its name box, the folder's files in its list named by the folder,
    and nothing of the dialog under it sensitive."""
    def form():
        shown = [w for w in windows() if w.get_role() == Atspi.Role.DIALOG and w.get_name() == "Save As"]
        if not shown or "active" not in states(shown[0]):
            return None
        entries = controls(shown[0], Atspi.Role.ENTRY)
        return entries and "focused" in states(entries[0]) and shown[0]

    f = wait_for("the save form active with its name box focused", form)
    entry, files = controls(f, Atspi.Role.ENTRY)[0], controls(f, Atspi.Role.TABLE)[0]
    rows = [r.get_name() for r in children(files)]
    say("form:", describe(entry), describe(files), "rows", rows)
    if entry.get_name() != "File name:" or files.get_name() != folder or "fruit.eng" not in rows:
        fail("the form reads %s, %s with rows %r" % (describe(entry), describe(files), rows))
    owner = [w for w in windows() if w.get_name().startswith("Lexivane")][0]
    sensitive = [describe(c) for c in children(owner) if "sensitive" in states(c)]
    if sensitive:
        fail("under the form the dialog's %s are sensitive" % sensitive)


def load_fruit(gui, main, own_form=False):
    keys_to(main, "space")  # Load... has the focus
    chooser = other_window(main, "^Save As$")
    time.sleep(0.3)  # the chooser fills its list and puts its focus on the name
    if own_form:
        check_form(os.path.realpath(sys.argv[4]))
    keys_to(chooser, "End")
    xdo("type", "--delay", 40, "fruit.eng")
    keys_to(chooser, "Return")
    return wait_for("the title after Load", lambda: (d := the_dialog()) and
                    re.fullmatch(r"Lexivane - \[.*/fruit\.eng\]", d.get_name()) and d)


def check_loaded(gui, dialog):
    lists = controls(dialog, Atspi.Role.TABLE)
    if len(lists) != 1:
        fail("%d lists in the dialog" % len(lists))
    rows = [r.get_name() for r in children(lists[0])]
    say("loaded:", describe(dialog), "rows", rows)
    if rows != ROWS:
        fail("the list's items are %r, expected %r" % (rows, ROWS))
    gui.click_row(1)

    def picked():
        d = the_dialog()
        row = children(controls(d, Atspi.Role.TABLE)[0])[1]
        edit = controls(d, Atspi.Role.ENTRY)[0]
        return "selected" in states(row) and text_of(edit) == ROWS[1] and d

    dialog = wait_for("row 2 selected and its text in the edit box", picked)
    say("row clicked: edit box", repr(text_of(controls(dialog, Atspi.Role.ENTRY)[0])))
    selection = controls(dialog, Atspi.Role.TABLE)[0]
    if Atspi.Selection.get_n_selected_children(selection) != 1:
        fail("the list reports %d selected rows" % Atspi.Selection.get_n_selected_children(selection))
    # A table of one column: the row count and a row's place in one call each.
    table = selection
    place = (Atspi.Table.get_n_rows(table), Atspi.Table.get_n_columns(table),
             Atspi.Table.get_row_at_index(table, children(table)[1].get_index_in_parent()),
             list(Atspi.Table.get_selected_rows(table)))
    say("the list as a table: rows, columns, the second row's row, the selected rows:", place)
    if place != (3, 1, 1, [1]):
        fail("the list as a table reads %r" % (place,))
    return dialog


def tab_order(gui, dialog):
    """The template's tab stops after the list, in the order Tab walks them
    with a file loaded (every one enabled), as the focus events name them: a
    push button by its caption, the list and the edit box as the tree has them."""
    roles = {"listbox": Atspi.Role.TABLE, "edit": Atspi.Role.ENTRY}
    stops = [c for c in gui.controls if c["style"] & WS_TABSTOP]
    names = ["push button %r" % read_name(c) if is_push_button(c) else
             describe(controls(dialog, roles[c["class"].lower()])[0]) for c in stops]
    k = stops.index(gui.named["List"])
    return names[k + 1:] + names[:k]


# Tab from the list walks the enabled controls in the template's order, and
# Shift+Tab walks back.
def check_tab_order(gui, main, events, dialog):
    lists = controls(dialog, Atspi.Role.TABLE)
    wait_for("the list focused", lambda: "focused" in states(controls(the_dialog(), Atspi.Role.TABLE)[0]))
    pump()
    del events.focused[:]
    list_name = describe(lists[0])
    order = tab_order(gui, dialog)
    expected = order + [list_name, order[0], list_name, order[-1]]
    keys_to(main, *(["Tab"] * (len(order) + 2) + ["shift+Tab"] * 2))
    wait_for("%d focus events" % len(expected), lambda: len(events.focused) >= len(expected))
    time.sleep(0.3)  # any focus event beyond the expected ones
    pump()
    say("focus events of the Tab presses:", ", ".join(events.focused))
    if events.focused != expected:
        fail("the focus events came as\n  %s\nexpected\n  %s" %
             ("\n  ".join(events.focused), "\n  ".join(expected)))


def check_question(gui, main, events):
    gui.click("Add")

    def box_up():
        shown = windows()
        boxes = [w for w in shown if w.get_role() == Atspi.Role.ALERT]
        return len(boxes) == 1 and len(shown) == 2 and boxes[0]

    box = wait_for("the Add question in the tree", box_up)
    if box.get_name() != "Lexivane":
        fail("the question is named %r" % box.get_name())
    texts = [text_of(c) for c in controls(box, Atspi.Role.LABEL)]
    question = "Do you want to add new entry?\nIt will be added to the end."
    if question not in texts:
        fail("the question's texts are %r" % texts)
    found = buttons(box)
    say("question:", describe(box), "texts", texts, "buttons", sorted(found))
    if sorted(found) != ["No", "Yes"]:
        fail("the question's buttons are %s" % sorted(found))
    focus = wait_for("a button of the question focused",
                     lambda: [n for n, b in buttons(box_up()).items() if "focused" in states(b)])
    if focus != ["Yes"]:
        fail("the question's focus is on %s" % focus)
    if "active" in states(the_dialog()):
        fail("the dialog stays active under the question")
    if events.focused[-1:] != ["push button 'Yes'"]:
        fail("the last focus event was %s, expected Yes's" % events.focused[-1:])
    check_owner_takes_nothing()

    keys_to(other_window(main, "^Lexivane$"), "n")
    dialog = wait_for("the question gone and the dialog active again",
                      lambda: len(windows()) == 1 and "active" in states(the_dialog()) and the_dialog())
    say("after No:", describe(dialog), sorted(states(dialog)))
    add = buttons(dialog)["Add"]
    wait_for("a focus event for Add after the question", lambda: events.focused[-1:] == [describe(add)])
    if "focused" not in states(add):
        fail("Add lost the focus after the question")
    rows = [r.get_name() for r in children(controls(dialog, Atspi.Role.TABLE)[0])]
    if rows != ROWS:
        fail("after No the list's items are %r" % rows)
    wait_for("the dialog's buttons sensitive again after the question",
             lambda: all("sensitive" in states(b) for b in buttons(the_dialog()).values()))


def box_named(text):
    """Waits for the one box over the dialog, holding text."""
    seen = []

    def up():
        boxes = [w for w in windows() if w.get_role() == Atspi.Role.ALERT]
        seen[:] = [text_of(c) for b in boxes for c in controls(b, Atspi.Role.LABEL)]
        return len(boxes) == 1 and any(text in t for t in seen) and boxes[0]
    try:
        return wait_for("a box saying %r" % text, up)
    except Failure:
        say("the boxes said:", seen)
        raise


def answer_box(main, key):
    keys_to(other_window(main, "^Lexivane$"), key)
    wait_for("the box gone and the dialog active again",
             lambda: len(windows()) == 1 and "active" in states(the_dialog()))


def check_boxes_take_the_input(gui, main, work):
    """Under the Delete question, the question of a file replaced since Load
    and the box of a failed Save, a screen reader's presses of the dialog's
    buttons change nothing: the rows, the file and the folder stay."""
    loaded = os.path.join(work, "fruit.eng")
    with open(loaded, "rb") as f:
        original = f.read()
    gui.click("Delete")
    box_named("Do you want to delete entry?")
    check_owner_takes_nothing()
    answer_box(main, "n")

    os.rename(loaded, loaded + ".away")
    try:
        with open(loaded, "wb") as f:  # the same bytes in a file made anew
            f.write(original)
        before = sorted(os.listdir(work))
        gui.click("Save")
        box_named("is not the file that was loaded")
        check_owner_takes_nothing()
        answer_box(main, "n")
        os.remove(loaded)
        os.mkdir(loaded)  # Save then finds a folder where the file was
        gui.click("Save")
        box_named("File creation error")
        check_owner_takes_nothing()
        answer_box(main, "Return")
        os.rmdir(loaded)
        with open(loaded, "wb") as f:
            f.write(original)
        after = sorted(os.listdir(work))
    finally:
        if os.path.isdir(loaded):
            os.rmdir(loaded)
        os.replace(loaded + ".away", loaded)
    rows = [r.get_name() for r in children(controls(the_dialog(), Atspi.Role.TABLE)[0])]
    with open(loaded, "rb") as f:
        kept = f.read()
    say("after the Delete and Save boxes: rows", rows, "folder", after)
    if rows != ROWS or kept != original or after != before:
        fail("under the boxes something changed: rows %r, the file %s, the folder %r (before %r)" %
             (rows, "kept" if kept == original else "changed", after, before))


def check_owner_takes_nothing():
    """Under the question the dialog's buttons say they take no input, and a
    screen reader's press of any of them does nothing: no second question,
    no chooser."""
    dialog = the_dialog()
    owned = buttons(dialog)
    wait_for("the dialog's buttons insensitive under the question",
             lambda: not any("sensitive" in states(b) for b in buttons(the_dialog()).values()))
    # The bridge answers a press before the program acts on it, so only what
    # follows tells whether it was taken.
    for b in owned.values():
        Atspi.Action.do_action(b, 0)
    say("pressed each of the dialog's buttons under the question:", sorted(owned))
    end = time.monotonic() + 1.0
    while time.monotonic() < end:
        pump()
        time.sleep(0.05)
    if len(windows()) != 2:
        fail("after the presses the program shows %s" % [describe(w) for w in windows()])


def check_keyboard_elsewhere(main, events):
    """Another program takes the keyboard: the dialog is no longer active;
    given it back, it is active again and its focus is told again."""
    xdo("windowfocus", "--sync", main)  # where a window manager puts it when the question goes
    other = subprocess.Popen(["xmessage", "another program"], stderr=subprocess.DEVNULL)
    try:
        found = subprocess.run(["timeout", "15", "xdotool", "search", "--sync", "--onlyvisible", "--class",
                                "Xmessage"], capture_output=True, text=True).stdout.split()
        if not found:
            fail("the other program's window did not appear")
        xdo("windowfocus", "--sync", found[0])
        wait_for("the dialog inactive with the keyboard elsewhere", lambda: "active" not in states(the_dialog()))
        del events.focused[:]
        xdo("windowfocus", "--sync", main)
        dialog = wait_for("the dialog active again", lambda: (d := the_dialog()) and "active" in states(d) and d)
        add = describe(buttons(dialog)["Add"])
        wait_for("the focus told again", lambda: events.focused[-1:] == [add])
        say("keyboard elsewhere and back:", sorted(states(dialog)), "then", ", ".join(events.focused))
    finally:
        other.terminate()
        other.wait(10)


def open_gtk_chooser_once(main):
    keys_to(main, "space")
    chooser = other_window(main, "^Save As$")
    time.sleep(0.3)
    keys_to(chooser, "Escape")
    deadline = time.monotonic() + WAIT
    while chooser in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                                    capture_output=True, text=True).stdout.split():
        if time.monotonic() > deadline:
            fail("the chooser stayed open")
        time.sleep(0.1)
    maps = open("/proc/%d/maps" % program.process.pid).read()
    if "libgtk-3" not in maps:
        fail("GTK was not loaded")


def check_refused_name(main):
    """A name GTK's chooser gives that the file dialog refuses: the refusal's
    box takes the keyboard, then the chooser again; the dialog underneath is
    never active meanwhile, and is once the chooser is cancelled."""
    keys_to(main, "space")
    chooser = other_window(main, "^Save As$")
    time.sleep(0.3)
    keys_to(chooser, "End")
    xdo("type", "--delay", 40, "missing.eng")
    keys_to(chooser, "Return")
    box = wait_for("the refusal's box in the tree",
                   lambda: [w for w in windows() if w.get_role() == Atspi.Role.ALERT])
    say("refusal:", describe(box[0]), sorted(states(box[0])))
    if "active" in states(the_dialog()):
        fail("the dialog is active under the refusal")
    activated = []

    def heard(event):
        if event.detail1 == 1 and event.source.get_role() == Atspi.Role.DIALOG:
            activated.append(describe(event.source))

    listener = Atspi.EventListener.new(heard)
    listener.register("object:state-changed:active")
    refusal = other_window(main, "^Save As$")
    keys_to(refusal, "Return")
    wait_for("the refusal gone", lambda: not [w for w in windows() if w.get_role() == Atspi.Role.ALERT])
    chooser = other_window(main, "^Save As$")
    end = time.monotonic() + 1.5
    while time.monotonic() < end:
        pump()
        time.sleep(0.05)
    listener.deregister("object:state-changed:active")
    if activated:
        fail("the dialog was told active while the chooser is back: %s" % activated)
    keys_to(chooser, "Escape")
    wait_for("the dialog active again after the chooser", lambda: "active" in states(the_dialog()))


def scenario_tree(gtk_first=False):
    global program
    events = Events()
    program = Program(sys.argv[2], sys.argv[4])
    main = program.window
    gui = Dialog(main, sys.argv[3])
    dialog = wait_for("the dialog \"Lexivane\" on the desktop", the_dialog)
    check_start(gui, dialog)
    if gtk_first:
        open_gtk_chooser_once(main)
        dialog = wait_for("the dialog back, active", lambda: (d := the_dialog()) and "active" in states(d) and d)
        check_start(gui, dialog)
        check_refused_name(main)
    dialog = load_fruit(gui, main, own_form=not gtk_first)
    dialog = check_loaded(gui, dialog)
    check_tab_order(gui, main, events, dialog)
    check_question(gui, main, events)
    check_keyboard_elsewhere(main, events)
    check_boxes_take_the_input(gui, main, sys.argv[4])
    program.end()


def scenario_absent():
    global program
    program = Program(sys.argv[2], sys.argv[4])
    # The bridge would be up within a moment of the window's showing; give it
    # a generous one, with the bus served meanwhile.
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        pump()
        if application():
            fail("the program is on the desktop")
        time.sleep(0.1)
    program.end()


program = None


def main():
    scenario = sys.argv[1]
    try:
        if scenario == "tree":
            scenario_tree()
        elif scenario == "gtk_chooser":
            scenario_tree(gtk_first=True)
        elif scenario == "absent":
            scenario_absent()
        else:
            print("no scenario %s" % scenario, file=sys.stderr)
            return 2
    except Failure as e:
        print("FAIL (%s): %s" % (scenario, e), file=sys.stderr)
        return 1
    finally:
        if program and program.process.poll() is None:
            program.process.kill()
    print("passed: %s" % scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
