#!/usr/bin/python3
"""The real window as a screen reader (Orca) sees it, through the AT-SPI tree.

Checks the controls' names, that the window keeps its name while the caption
moves, that Tab reaches the help label and Space and F1 turn its pages, and
that the caption stands still when the desktop portal says that animations
are off. Runs the program given as the only argument; needs a display and a
D-Bus session of its own (CTest runs it under xvfb-run and dbus-run-session),
with at-spi2-core, python3-pyatspi and xdotool installed.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

CAPTION = "Tabulon Forge By Pemwick"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_XML = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method></interface></node>"""


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    fail(what)


def run_main_loop(seconds):
    """Lets AT-SPI's events come in for `seconds`."""
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def start(program):
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    return subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL)


def application_of(process):
    def find():
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == process.pid:
                return application
        return None

    return wait_for("the program's window is not in the AT-SPI tree", find)


def x_window_of(process):
    def find():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    return wait_for("no X window of the program", find)


def caption_of(x_window):
    return subprocess.run(["xdotool", "getwindowname", x_window], capture_output=True,
                          text=True).stdout.strip()


def captions_during(x_window, seconds):
    captions = set()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        captions.add(caption_of(x_window))
        time.sleep(0.05)
    return captions


def controls_of(window):
    """The window's controls by role, in the window's order."""
    controls = {}
    for child in window:
        controls.setdefault(child.getRoleName(), []).append(child)
    return controls


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def check_names_and_keys(program):
    name_changes = []
    pyatspi.Registry.registerEventListener(lambda event: name_changes.append(event.source),
                                           "object:property-change:accessible-name")
    process = start(program)
    try:
        window = application_of(process)[0]
        x_window = x_window_of(process)
        controls = controls_of(window)
        names = {
            "combo box": [c.name for c in controls.get("combo box", [])],
            "text": [c.name for c in controls.get("text", [])],
            "push button": [c.name for c in controls.get("push button", [])],
        }
        expected = {"combo box": ["操作类型"], "text": ["请选择文件路径："],
                    "push button": ["浏览..", "开始"]}
        if names != expected:
            fail(f"the controls are named {names}, not {expected}")

        # The caption moves on screen (every 222 ms); the window's name stays.
        name_changes.clear()
        run_main_loop(1.0)
        if len(captions_during(x_window, 0.6)) < 2:
            fail("the caption does not move")
        run_main_loop(0.2)
        if window.name != CAPTION or window in name_changes:
            fail(f"the window's name changed: now {window.name!r}, "
                 f"{name_changes.count(window)} name changes")

        # Tab from Browse (Start is disabled) reaches the help label.
        help_label = controls["label"][-1]
        subprocess.run(["xdotool", "windowfocus", "--sync", x_window], check=True)
        browse = controls["push button"][0]
        browse.queryComponent().grabFocus()
        wait_for("Browse did not take the focus", lambda: focused(browse))
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        wait_for("Tab from Browse did not reach the help label", lambda: focused(help_label))

        # Space on it shows page 1, F1 anywhere page 2, as clicks do.
        subprocess.run(["xdotool", "key", "space"], check=True)
        wait_for("Space did not show page 1",
                 lambda: re.fullmatch(r"使用说明，第 1 页，共 \d+ 页", help_label.description))
        if not help_label.name.startswith("使用说明（点击换页）："):
            fail(f"the help label reads {help_label.name!r}")
        run_main_loop(0.3)
        if help_label not in name_changes:  # so the window's name above was watched too
            fail("the help label's new text was not told as a name change")
        controls["combo box"][0].queryComponent().grabFocus()
        subprocess.run(["xdotool", "key", "F1"], check=True)
        wait_for("F1 did not show page 2",
                 lambda: re.fullmatch(r"使用说明，第 2 页，共 \d+ 页", help_label.description))
    finally:
        process.terminate()
        process.wait()


def serve_portal(enable_animations):
    """Owns the desktop portal's name on the session bus, answering every read
    of a setting with `enable_animations`; returns the bus connection."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    interface = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML).interfaces[0]

    def answer(connection, sender, path, interface_name, method, parameters, invocation):
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("b", enable_animations),)))

    bus.register_object("/org/freedesktop/portal/desktop", interface, answer)
    owned = []
    Gio.bus_own_name_on_connection(bus, PORTAL, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: owned.append(True), None)
    end = time.monotonic() + 5
    while not owned and time.monotonic() < end:
        GLib.MainContext.default().iteration(False)
        time.sleep(0.01)
    return bus


def check_caption_stands_still(program):
    serve_portal(enable_animations=False)
    process = start(program)
    try:
        x_window = x_window_of(process)
        run_main_loop(1.0)  # answers the program's read meanwhile
        captions = captions_during(x_window, 0.6)
        if captions != {CAPTION}:
            fail(f"with animations off the caption moved: {sorted(captions)}")
    finally:
        process.terminate()
        process.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    check_names_and_keys(program)
    check_caption_stands_still(program)
    print("PASS")


if __name__ == "__main__":
    main()
