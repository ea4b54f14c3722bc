#!/usr/bin/python3
"""The built launcher driven from outside, as a person at the desktop uses it.

Each run gets a private display server and session bus: an X server, or with
--platform wayland a headless Wayland compositor whose native client the
launcher is. Keys go in through the display server (xdotool, wtype), and what
the window shows comes out through Qt's accessibility bridge, the way a screen
reader reads it. Nothing reaches into the program itself.

Usage: launcher_e2e.py --corvalen PATH [--desktop-entry PATH] [--named-m1 PATH] [--platform xcb|wayland|gnome]
                       [unittest arguments]
with the caption of the launcher's window, as built, in CORVALEN_CAPTION.
"""

import argparse
import glob
import json
import os
import pwd
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

CORVALEN = None
NAMED_M1 = None  # the stand-in for the M1 with m1.xml
DESKTOP_ENTRY = None  # the launcher's menu entry, as built
# Starts an X server on a free display and says which, once it serves.
START_XVFB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "start-xvfb")
TIMEOUT = 15.0  # seconds to wait for anything the program should do

APP_ID = "io.github.corvalen.Corvalen"
ALL_FILES = ("m1.exe", "libz.dll", "vrracin.zip", "vf.zip", "DaytonaUSA_Soundroms.zip", "VirtuaCop.zip")
MAIN_TITLE = os.environ["CORVALEN_CAPTION"]

# Runs the command in place of a terminal window, as x-terminal-emulator and
# xterm are asked to ("-T <title> -e <program> <arguments...>") and as
# xdg-terminal-exec is ("--title=<title> -- <program> <arguments...>").
TERMINAL_STANDIN = """#!/bin/sh
while [ "$#" -gt 0 ]; do
    case $1 in
        -e | --) shift; exec "$@" ;;
        -T) shift 2 ;;
        *) shift ;;
    esac
done
exit 127
"""

# A terminal that cannot open its window, as xterm with no X server.
FAILING_TERMINAL = """#!/bin/sh
echo "x-terminal-emulator: cannot open a window here" >&2
exit 1
"""

# A terminal that stays without opening a window or running its command, as
# one stuck while it starts; it leaves its process id beside itself.
STUCK_TERMINAL = """#!/bin/sh
echo $$ > "${0%/*}/terminal-pid"
exec sleep 600
"""

# Records the arguments it was started with, one a line, and the folder it ran in.
M1_STANDIN = """#!/bin/sh
{{ printf '%s\\n' "$@"; pwd; }} > '{record}.part' && mv '{record}.part' '{record}'
"""


def read_file(path):
    with open(path) as file:
        return file.read()


def wayland_socket():
    """The name of the Wayland compositor's socket in the runtime folder, once there."""
    names = [name for name in os.listdir(os.environ["XDG_RUNTIME_DIR"]) if re.fullmatch(r"wayland-\d+", name)]
    return names[0] if names else None


def read_line_from(fd):
    data = b""
    while not data.endswith(b"\n"):
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    os.close(fd)
    return data.decode().strip()


class Session:
    """A private display server and session bus, with the accessibility bus
    that the session bus starts on demand. Each kind of display server starts
    itself, finds windows by title and types keys into them."""

    platform = None  # the name QT_QPA_PLATFORM gives it; None leaves the launcher to choose
    unprivileged = False  # whether the session refuses to run as root

    def __init__(self, folder):
        self.processes = []
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        try:
            self.start_display_server(folder)

            read_end, write_end = os.pipe()
            self.processes.append(subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=%d" % write_end],
                pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True))
            os.close(write_end)
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = read_line_from(read_end)
        except BaseException:
            self.stop()
            raise

    def stop(self):
        # The accessibility bus and registry, started by the session bus, end
        # with it; the display server goes last.
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(TIMEOUT)

    def press(self, title, *keys):
        """Gives the window the keyboard focus, as a click on its title bar
        would, and types the keys into it."""
        self.focus(title)
        self.type_keys(*keys)


class XSession(Session):
    """An X server of its own; keys go in through it with xdotool."""

    platform = "xcb"

    def start_display_server(self, folder):
        server = subprocess.Popen([START_XVFB], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  start_new_session=True)
        self.processes.append(server)
        number = server.stdout.readline().decode().strip()
        server.stdout.close()
        if not number:
            raise RuntimeError("no X server could be started")
        os.environ["DISPLAY"] = ":" + number

    @staticmethod
    def xdotool(*arguments):
        return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout

    @staticmethod
    def windows(title):
        """The ids of the X windows shown with exactly this title."""
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                              capture_output=True, text=True).stdout.split()

    def window(self, title):
        """The id of the X window with exactly this title, or None."""
        found = self.windows(title)
        return found[0] if found else None

    def size(self, title):
        geometry = dict(line.split("=", 1) for line in
                        self.xdotool("getwindowgeometry", "--shell",
                                     wait_for("the window " + title, lambda: self.window(title))).splitlines())
        return int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def window_class(self, title):
        """The instance and class parts of the window's WM_CLASS."""
        value = subprocess.run(["xprop", "-id", self.window(title), "WM_CLASS"], check=True,
                               capture_output=True, text=True).stdout.split("=", 1)[1]
        return tuple(json.loads("[%s]" % value))

    def focus(self, title):
        window = wait_for("the window " + title, lambda: self.window(title))
        self.xdotool("windowfocus", "--sync", window)

    def type_keys(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)


class WaylandSession(Session):
    """A headless sway, of which the launcher is a native Wayland client; keys
    go in through a virtual keyboard (wtype), windows are found over sway's
    IPC."""

    platform = "wayland"
    unprivileged = True

    def start_display_server(self, folder):
        config = os.path.join(folder, "sway-config")
        x_display = os.path.join(folder, "sway-x-display")
        with open(config, "w") as file:
            # Xwayland, started when an X11 program first connects, as on a
            # desktop; the launcher stays a Wayland client all the same.
            file.write("xwayland enable\nexec printenv DISPLAY > %s.part && mv %s.part %s\n"
                       % (x_display, x_display, x_display))
        environment = dict(os.environ, WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.processes.append(subprocess.Popen(["sway", "--config", config], env=environment,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                               start_new_session=True))
        runtime = os.environ["XDG_RUNTIME_DIR"]

        def sockets():
            ipc = [name for name in os.listdir(runtime) if name.startswith("sway-ipc.")]
            return ipc and wayland_socket() and (wayland_socket(), ipc[0])
        # Its sockets are enough: clients that connect before the compositor
        # runs its loop wait for it.
        display, ipc = wait_for("sway's sockets", sockets)
        os.environ["WAYLAND_DISPLAY"] = display
        os.environ["SWAYSOCK"] = os.path.join(runtime, ipc)
        os.environ["DISPLAY"] = wait_for("sway's X display", lambda: read_file(x_display).strip())
        # A keyboard plugged in for good, as a desktop has. Without one, each
        # wtype below would bring the seat its only keyboard and take it away
        # again: the launcher would lose its first key, and its window would
        # drop the activation as the keyboard went.
        self.processes.append(subprocess.Popen(["wtype", "-s", "86400000"], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, start_new_session=True))

    @staticmethod
    def swaymsg(*arguments):
        return subprocess.run(["swaymsg", "--raw", *arguments], check=True, capture_output=True, text=True).stdout

    def view(self, title):
        """Sway's description of the window with exactly this title, or None."""
        nodes = [json.loads(self.swaymsg("-t", "get_tree"))]
        while nodes:
            node = nodes.pop()
            # Only the windows of clients have a process id.
            if node.get("pid") and node["name"] == title:
                return node
            nodes += node["nodes"] + node["floating_nodes"]
        return None

    def window(self, title):
        view = self.view(title)
        return view["id"] if view else None

    def titles(self):
        """The titles of the windows of every client."""
        return [node["name"] for node in self.client_windows()]

    def client_windows(self):
        """The nodes of sway's tree that are windows of a client."""
        nodes = [json.loads(self.swaymsg("-t", "get_tree"))]
        windows = []
        while nodes:
            node = nodes.pop()
            if node.get("pid"):
                windows.append(node)
            nodes += node["nodes"] + node["floating_nodes"]
        return windows

    def size(self, title):
        geometry = self.view(title)["geometry"]
        return geometry["width"], geometry["height"]

    def app_id(self, title):
        return self.view(title)["app_id"]

    def shell(self, title):
        """How the window reached sway: xdg_shell for a Wayland client, xwayland for an X11 one."""
        return self.view(title)["shell"]

    def focus(self, title):
        window = wait_for("the window " + title, lambda: self.window(title))
        self.swaymsg("[con_id=%d] focus" % window)

    def type_keys(self, *keys):
        arguments = []
        for key in keys:
            arguments += ["-k", key]
        subprocess.run(["wtype", *arguments], check=True, capture_output=True)


class MutterSession(XSession):
    """A headless mutter, GNOME's compositor, with a session bus of its own. It
    draws no title bars for Wayland clients, so the launcher, left to choose,
    goes to its Xwayland, where windows are found and keys typed as on any X
    server."""

    unprivileged = True

    def start_display_server(self, folder):
        mutter = subprocess.Popen(["dbus-run-session", "--", "mutter", "--headless", "--wayland",
                                   "--virtual-monitor", "1280x800"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(mutter)
        os.environ["WAYLAND_DISPLAY"] = wait_for("mutter's socket", wayland_socket)

        def x_display():
            # mutter locks two displays for its Xwayland: the one for the
            # session's programs, and the next for GNOME's own services.
            numbers = []
            for name in os.listdir("/tmp"):
                number = re.fullmatch(r"\.X(\d+)-lock", name)
                if not number:
                    continue
                try:
                    pid = int(read_file(os.path.join("/tmp", name)))
                    session = int(read_file("/proc/%d/stat" % pid).rsplit(")", 1)[1].split()[3])
                except (OSError, ValueError, IndexError):
                    continue
                if session == mutter.pid:
                    numbers.append(int(number.group(1)))
            return len(numbers) == 2 and ":%d" % min(numbers)
        os.environ["DISPLAY"] = wait_for("mutter's Xwayland", x_display)
        runtime = os.environ["XDG_RUNTIME_DIR"]
        os.environ["XAUTHORITY"] = os.path.join(runtime, wait_for("mutter's Xwayland key", lambda: [
            name for name in os.listdir(runtime) if name.startswith(".mutter-Xwaylandauth.")])[0])
        wait_for("mutter's Xwayland to serve", lambda: subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).returncode == 0)

    def window(self, title):
        """The id of the client's window with exactly this title, or None.
        Since mutter 44 a program of its own, mutter-x11-frames, draws the
        frame round each X11 window, and gives the frame's window the title of
        the window it frames: of the two, the one the window manager lists
        among its clients is the launcher's."""
        managed = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True, text=True).stdout
        clients = {int(window, 16) for window in re.findall(r"0x[0-9a-f]+", managed)}
        return next((window for window in self.windows(title) if int(window) in clients), None)

    def allowed_actions(self, title):
        """What the window manager lets the user do to the window, such as
        _NET_WM_ACTION_CLOSE."""
        value = subprocess.run(["xprop", "-id", self.window(title), "_NET_WM_ALLOWED_ACTIONS"], check=True,
                               capture_output=True, text=True).stdout
        return set(action.strip() for action in value.split("=", 1)[1].split(",")) if "=" in value else set()

    def frame(self, title):
        """The widths of the frame the window manager draws around the window:
        left, right, top and bottom."""
        value = subprocess.run(["xprop", "-id", self.window(title), "_NET_FRAME_EXTENTS"], check=True,
                               capture_output=True, text=True).stdout
        return tuple(int(width) for width in value.split("=", 1)[1].split(",")) if "=" in value else None


SESSION = XSession
DESKTOP = None
FOLDER = None
pyatspi = None


def setUpModule():
    global DESKTOP, FOLDER, pyatspi
    FOLDER = tempfile.mkdtemp(prefix="corvalen-e2e-")
    DESKTOP = SESSION(FOLDER)
    # Only now, with the bus known, may the accessibility library connect.
    # Its loader trips an import warning of no interest here.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", ImportWarning)
        import pyatspi as atspi
    pyatspi = atspi
    # Read everything afresh from the program rather than from a cache that
    # only its change events keep up to date.
    pyatspi.Registry.getDesktop(0).set_cache_mask(pyatspi.Atspi.Cache.NONE)


def tearDownModule():
    DESKTOP.stop()
    shutil.rmtree(FOLDER, ignore_errors=True)


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = probe()
        except Exception:  # an object that went away while being read
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def children(accessible):
    return [child for child in (accessible.getChildAtIndex(i) for i in range(accessible.childCount)) if child]


def find(accessible, role, name=None):
    """The first descendant with that role (and name), depth first. Roles are compared as values: their
    names changed with AT-SPI 2.56 ("push button" became "button")."""
    for child in children(accessible):
        if child.getRole() == role and (name is None or child.name == name):
            return child
        found = find(child, role, name)
        if found:
            return found
    return None


def has_state(accessible, state):
    return accessible.getState().contains(state)


class LauncherScenario(unittest.TestCase):
    """Starts the launcher in a folder of its own holding the given files."""

    def open_launcher(self, files, choose_platform=False, terminal=TERMINAL_STANDIN):
        """Starts the launcher in a folder that holds the files."""
        self.folder = tempfile.mkdtemp(prefix="launch-", dir=FOLDER)
        self.put_files(self.folder, files)
        self.start_launcher(self.folder, choose_platform, terminal)

    def put_files(self, folder, files):
        """Puts the files in the folder; M1 records its start there."""
        self.record = os.path.join(folder, "m1-was-started-with")
        for name in files:
            contents = M1_STANDIN.format(record=self.record) if name == "m1.exe" else ""
            self.write(os.path.join(folder, name), contents)

    def start_launcher(self, working_directory, choose_platform=False, terminal=TERMINAL_STANDIN, wrapper=(),
                       **environment_changes):
        """Starts the launcher. M1 is not looked for in the data folder of
        whoever runs the test, nor run in the terminal that person chose,
        unless the changes to its environment say so.
        terminal: the script of the terminal that the launcher finds first,
        as xdg-terminal-exec (which GNOME Terminal brings in from Debian 13
        on) and as x-terminal-emulator; or None for the real xterm as both
        x-terminal-emulator and xterm, and no other terminal on the PATH.
        wrapper: a command that runs the launcher in its own process, given
        after it."""
        self.helpers = helpers = tempfile.mkdtemp(prefix="helpers-", dir=FOLDER)
        if terminal is None:
            for name in ("x-terminal-emulator", "xterm"):
                os.symlink(shutil.which("xterm"), os.path.join(helpers, name))
        else:
            for name in ("xdg-terminal-exec", "x-terminal-emulator"):
                self.write(os.path.join(helpers, name), terminal)

        environment = dict(os.environ)
        environment.update(PATH=helpers if terminal is None else helpers + os.pathsep + environment["PATH"],
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           XDG_DATA_HOME=os.path.join(helpers, "data"))
        environment.pop("TERMINAL", None)
        # Unless told, as a desktop starts it: the launcher chooses between Wayland and X11.
        environment.pop("QT_QPA_PLATFORM", None)
        if DESKTOP.platform and not choose_platform:
            environment["QT_QPA_PLATFORM"] = DESKTOP.platform
        environment.pop("QT_SCALE_FACTOR", None)
        if DESKTOP.platform == "wayland":
            # A Wayland session without an X server, as the compositor runs none.
            environment.pop("DISPLAY", None)
        for name, value in environment_changes.items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.output = open(os.path.join(helpers, "launcher-output"), "w+")
        self.launcher = subprocess.Popen([*wrapper, CORVALEN], cwd=working_directory, env=environment,
                                         stdout=self.output, stderr=subprocess.STDOUT)
        self.addCleanup(self.close_launcher)
        self.application = wait_for("the launcher on the accessibility bus", self.find_application)

    def close_launcher(self):
        if self.launcher.poll() is None:
            self.launcher.kill()
            self.launcher.wait()
        self.output.seek(0)
        output = self.output.read()
        self.output.close()
        if output.strip():
            print("\nlauncher output:\n" + output, file=sys.stderr)

    @staticmethod
    def write(path, contents):
        with open(path, "w") as file:
            file.write(contents)
        os.chmod(path, stat.S_IRWXU)

    def find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for application in children(desktop):
            if application.get_process_id() == self.launcher.pid and application.childCount:
                return application
        return None

    def top_level(self, title):
        """The launcher's window or message box with this title, once showing."""
        def showing():
            for window in children(self.application):
                if window.name == title and has_state(window, pyatspi.STATE_SHOWING):
                    return window
            return None
        return wait_for("a window titled " + title, showing)

    def message_text(self, box):
        return "\n".join(label.name for label in children(box) if label.getRole() == pyatspi.ROLE_LABEL)

    def dismiss_with_enter(self, title):
        DESKTOP.press(title, "Return")
        wait_for(title + " to go away", lambda: DESKTOP.window(title) is None)

    def launch(self):
        """Presses Launch M1 from the keyboard and returns the message that follows."""
        self.press_launch()
        return self.top_level("Cannot start M1")

    def press_launch(self):
        window = self.top_level(MAIN_TITLE)
        launch = find(window, pyatspi.ROLE_PUSH_BUTTON, "Launch M1")
        DESKTOP.focus(MAIN_TITLE)
        wait_for("focus in the game list",
                 lambda: has_state(find(window, pyatspi.ROLE_COMBO_BOX), pyatspi.STATE_FOCUSED))
        DESKTOP.press(MAIN_TITLE, "Tab", "Tab")
        wait_for("focus on the button", lambda: has_state(launch, pyatspi.STATE_FOCUSED))
        DESKTOP.press(MAIN_TITLE, "space")

    def choose_daytona_usa_and_song_entry_9_then_the_button(self):
        """From the keyboard: game 2 in the game list, song entry 9 in the
        song list, then the focus on Launch M1."""
        window = self.top_level(MAIN_TITLE)
        game = find(window, pyatspi.ROLE_COMBO_BOX)
        songs = find(window, pyatspi.ROLE_LIST, "Song")
        launch = find(window, pyatspi.ROLE_PUSH_BUTTON, "Launch M1")
        DESKTOP.focus(MAIN_TITLE)
        wait_for("focus in the game list", lambda: has_state(game, pyatspi.STATE_FOCUSED))

        DESKTOP.press(MAIN_TITLE, "Down", "Down")
        wait_for("game 2 chosen", lambda: game.name == "(2)  Daytona USA")
        wait_for("its first song selected", lambda: self.selected_entry(songs) == "(1)  Select A Car")

        DESKTOP.press(MAIN_TITLE, "Tab", *["Down"] * 8)
        wait_for("song entry 9 selected", lambda: self.selected_entry(songs) == "(9)  Blue Blue Skies")
        DESKTOP.press(MAIN_TITLE, "Tab")
        wait_for("focus on the button", lambda: has_state(launch, pyatspi.STATE_FOCUSED))

    def selected_entry(self, list_):
        for entry in children(list_):
            if has_state(entry, pyatspi.STATE_SELECTED):
                return entry.name
        return None


class AllFilesPresent(LauncherScenario):

    def test_keys_choose_game_2_and_song_9_and_space_launches_them(self):
        self.open_launcher(ALL_FILES)
        window = self.top_level(MAIN_TITLE)
        self.assertEqual(DESKTOP.size(MAIN_TITLE), (178, 276))

        game = find(window, pyatspi.ROLE_COMBO_BOX)
        self.assertEqual([r.getTarget(0).name for r in game.getRelationSet()
                          if r.getRelationType() == pyatspi.RELATION_LABELLED_BY], ["Select the game..."])
        self.assertEqual(game.name, "(0)  Virtua Racing")
        self.choose_daytona_usa_and_song_entry_9_then_the_button()

        self.assertFalse(os.path.exists(self.record), "M1 started before the button was pressed")
        DESKTOP.press(MAIN_TITLE, "space")
        wait_for("M1 to be started", lambda: os.path.exists(self.record))
        with open(self.record) as record:
            self.assertEqual(record.read().splitlines(), ["2", "9", self.folder])
        self.assertIsNone(self.launcher.poll(), "the launcher must keep running after a launch")


class NamedM1(LauncherScenario):
    """The M1 with its game database: m1, m1.xml and roms/ in its folder."""

    def test_daytona_usa_and_song_entry_9_run_m1_daytona_9_in_its_folder(self):
        self.folder = tempfile.mkdtemp(prefix="launch-", dir=FOLDER)
        shutil.copy(NAMED_M1, os.path.join(self.folder, "m1"))
        os.mkdir(os.path.join(self.folder, "roms"))
        for name in ("m1.xml", "roms/vr.zip", "roms/vf.zip", "roms/daytona.zip", "roms/vcop.zip"):
            self.write(os.path.join(self.folder, name), "")
        self.start_launcher(self.folder)
        self.choose_daytona_usa_and_song_entry_9_then_the_button()
        DESKTOP.press(MAIN_TITLE, "space")
        record = wait_for("M1 to be started",
                          lambda: next(iter(glob.glob(os.path.join(self.folder, "m1-record-*.txt"))), None))
        self.assertEqual(read_file(record).splitlines(),
                         ["args: daytona 9", "cwd: " + os.path.realpath(self.folder), "said: Starting song #9"])


class ArchiveMissing(LauncherScenario):

    def test_choosing_its_game_says_so_and_enter_dismisses_it_leaving_the_button_disabled(self):
        self.open_launcher([name for name in ALL_FILES if name != "DaytonaUSA_Soundroms.zip"])
        window = self.top_level(MAIN_TITLE)
        game = find(window, pyatspi.ROLE_COMBO_BOX)
        launch = find(window, pyatspi.ROLE_PUSH_BUTTON, "Launch M1")
        self.assertTrue(has_state(launch, pyatspi.STATE_ENABLED))

        DESKTOP.press(MAIN_TITLE, "Down", "Down")
        box = self.top_level("Missing ROM file")
        # The message as it must read, then where the archive goes.
        self.assertEqual(self.message_text(box), "The sound ROMs for Daytona USA were not found.\n\n"
                                                 "Make sure that the file \n"
                                                 "   > DaytonaUSA_Soundroms.zip <\n"
                                                 " is in the same directory as M1.exe.\n"
                                                 "Put DaytonaUSA_Soundroms.zip in " + self.folder + ", beside m1.exe, "
                                                 "then start Corvalen again.\n\n"
                                                 "M1 was found there, and reads the files it needs in its own folder "
                                                 "alone. Corvalen looks for them only as it starts.")
        self.assertEqual(game.name, "(2)  Daytona USA  (n/a)")

        self.dismiss_with_enter("Missing ROM file")
        self.assertFalse(has_state(launch, pyatspi.STATE_ENABLED))
        self.assertFalse(has_state(find(window, pyatspi.ROLE_LIST, "Song"), pyatspi.STATE_ENABLED))
        self.assertIsNone(self.launcher.poll())


class MenuStart(LauncherScenario):
    """Started as its menu entry starts it: in the home folder, which holds
    nothing of M1's, with M1 and its files in the user's data folder."""

    def start_from_menu(self, m1_folder):
        self.put_files(m1_folder, ALL_FILES)
        self.start_launcher(self.home, HOME=self.home, XDG_DATA_HOME=None)
        self.top_level(MAIN_TITLE)
        DESKTOP.press(MAIN_TITLE, "Down", "Down", "Tab", *["Down"] * 8, "Tab", "space")
        wait_for("M1 to be started", lambda: os.path.exists(self.record))
        with open(self.record) as record:
            self.assertEqual(record.read().splitlines(), ["2", "9", os.path.realpath(m1_folder)])

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="home-", dir=FOLDER)
        self.data_folder = os.path.join(self.home, ".local", "share", "corvalen")
        os.makedirs(os.path.dirname(self.data_folder))

    def test_m1_in_the_data_folder_launches_there(self):
        os.mkdir(self.data_folder)
        self.start_from_menu(self.data_folder)

    def test_m1_in_a_folder_the_data_folder_links_to_launches_there(self):
        m1_folder = tempfile.mkdtemp(prefix="m1-", dir=FOLDER)
        os.symlink(m1_folder, self.data_folder)
        self.start_from_menu(self.data_folder)


class TerminalFails(LauncherScenario):

    def test_what_the_terminal_wrote_is_shown_and_enter_dismisses_it(self):
        self.open_launcher(ALL_FILES, terminal=FAILING_TERMINAL)
        box = self.launch()
        text = self.message_text(box)
        self.assertTrue(text.endswith("\n\nx-terminal-emulator: cannot open a window here"), text)
        self.dismiss_with_enter("Cannot start M1")
        self.assertFalse(os.path.exists(self.record))
        self.assertIsNone(self.launcher.poll())

    def test_a_terminal_of_a_long_name_is_named_in_a_box_that_fits_a_small_screen(self):
        self.folder = tempfile.mkdtemp(prefix="launch-", dir=FOLDER)
        self.put_files(self.folder, ALL_FILES)
        self.start_launcher(self.folder, TERMINAL="/opt/" + "x" * 100000 + "/term")
        text = self.message_text(self.launch())
        # Its first 59 and its last 60 characters.
        self.assertIn("/opt/" + "x" * 54 + "\u2026", text)
        self.assertTrue(text.endswith("\n" + "x" * 55 + "/term"), text[-200:])
        width, height = DESKTOP.size("Cannot start M1")
        self.assertLessEqual(width, 1024)
        self.assertLessEqual(height, 768)
        self.dismiss_with_enter("Cannot start M1")


class KilledWhileATerminalStarts(LauncherScenario):

    def test_sigterm_ends_the_launcher_and_leaves_nothing_in_the_run_time_folder(self):
        self.open_launcher(ALL_FILES, terminal=STUCK_TERMINAL)
        self.press_launch()
        terminal = int(wait_for("the terminal", lambda: read_file(os.path.join(self.helpers, "terminal-pid"))))
        self.addCleanup(os.kill, terminal, signal.SIGKILL)
        runtime = os.environ["XDG_RUNTIME_DIR"]

        def markers():
            folder = os.path.join(runtime, "corvalen-start-markers")
            return os.listdir(folder) if os.path.isdir(folder) else []
        wait_for("the terminal's marker", markers)

        self.launcher.send_signal(signal.SIGTERM)
        self.assertEqual(self.launcher.wait(TIMEOUT), -signal.SIGTERM)
        self.assertEqual(markers(), [])


class XtermWithoutX(LauncherScenario):

    def test_xterm_is_not_offered_and_a_terminal_for_wayland_is_named(self):
        self.open_launcher(ALL_FILES, terminal=None)
        text = self.message_text(self.launch())
        self.assertTrue(text.startswith("Install a terminal for Wayland"), text)
        self.assertIn("x-terminal-emulator and xterm need an X server, and this Wayland session has none.", text)
        self.dismiss_with_enter("Cannot start M1")
        self.assertFalse(os.path.exists(self.record))


# Records its process id, the arguments it was started with and the folder it
# ran in, one a line, in a file named after the song; then runs on, as the
# emulator does, until CTRL-C. It needs nothing from the PATH.
M1_RUNS_ON = """#!/bin/sh
{{ echo $$; printf '%s\\n' "$@"; pwd; }} > '{folder}/song.part' && /bin/mv '{folder}/song.part' "{folder}/song-$2"
exec /bin/sleep 600
"""


class DesktopTerminals(LauncherScenario):
    """The terminals that Debian packages, each alone on the PATH, as on a
    system without Debian's x-terminal-emulator and without xterm, each
    started for real by a press of Launch M1: in one Wayland session, where
    foot runs too."""

    # Each terminal, and whether its window shows the title it is given:
    # GNOME Console 43 takes one, and shows its own name.
    TERMINALS = (("gnome-terminal", True), ("kgx", False), ("konsole", True), ("xfce4-terminal", True),
                 ("foot", True), ("kitty", True), ("alacritty", True))

    def test_each_terminal_runs_the_chosen_song_in_m1s_folder_under_its_title(self):
        self.folder = tempfile.mkdtemp(prefix="launch-", dir=FOLDER)
        self.put_files(self.folder, ALL_FILES)
        self.write(os.path.join(self.folder, "m1.exe"), M1_RUNS_ON.format(folder=self.folder))
        path = tempfile.mkdtemp(prefix="path-", dir=FOLDER)
        # The terminals keep their settings in the home folder. The headless
        # compositor has no GPU, and GTK 4 draws nothing with OpenGL on it.
        self.start_launcher(self.folder, PATH=path, HOME=tempfile.mkdtemp(prefix="home-", dir=FOLDER),
                            GSK_RENDERER="cairo", XDG_CURRENT_DESKTOP=None)
        window = self.top_level(MAIN_TITLE)
        songs = find(window, pyatspi.ROLE_LIST, "Song")
        launch = find(window, pyatspi.ROLE_PUSH_BUTTON, "Launch M1")
        DESKTOP.focus(MAIN_TITLE)
        wait_for("focus in the game list",
                 lambda: has_state(find(window, pyatspi.ROLE_COMBO_BOX), pyatspi.STATE_FOCUSED))

        for song, (terminal, shows_title) in enumerate(self.TERMINALS, 1):
            with self.subTest(terminal=terminal):
                link = os.path.join(path, terminal)
                os.symlink(shutil.which(terminal), link)
                try:
                    known = {window["id"] for window in DESKTOP.client_windows()}
                    self.launch_song(songs, launch, song)
                    record = os.path.join(self.folder, "song-%d" % song)
                    wait_for("M1 in " + terminal, lambda: os.path.exists(record))
                    # A terminal may run its command before its window is up,
                    # and the window takes the focus as it comes: the keys
                    # for the next song wait for it.
                    wait_for("the window of " + terminal,
                             lambda: {window["id"] for window in DESKTOP.client_windows()} - known)
                    pid, *arguments, folder = read_file(record).splitlines()
                    self.assertEqual(arguments, ["0", str(song)])
                    self.assertEqual(folder, self.folder)
                    if shows_title:
                        # Konsole adds its own name.
                        title = "m1.exe 0 %d" % song
                        wait_for("the title " + title, lambda: [name for name in DESKTOP.titles()
                                                                if name == title or name.startswith(title + " ")])
                    os.kill(int(pid), signal.SIGINT)
                finally:
                    os.remove(link)
        self.assertEqual([window.name for window in children(self.application)], [MAIN_TITLE])
        self.assertIsNone(self.launcher.poll())

    def launch_song(self, songs, launch, song):
        """Chooses entry song of the first game's songs, the one after the
        last launched, and presses Launch M1 from the keyboard, from the game
        list at first and from the button after."""
        DESKTOP.press(MAIN_TITLE, *["Tab"] * (1 if song == 1 else 2))
        wait_for("focus in the song list", lambda: has_state(songs, pyatspi.STATE_FOCUSED))
        if song > 1:
            DESKTOP.press(MAIN_TITLE, "Down")
        wait_for("song %d selected" % song, lambda: (self.selected_entry(songs) or "").startswith("(%d)" % song))
        DESKTOP.press(MAIN_TITLE, "Tab")
        wait_for("focus on the button", lambda: has_state(launch, pyatspi.STATE_FOCUSED))
        DESKTOP.press(MAIN_TITLE, "space")


class EmulatorMissing(LauncherScenario):

    def test_says_so_never_shows_the_window_and_exits_with_status_1(self):
        self.open_launcher([name for name in ALL_FILES if name != "m1.exe"])
        box = self.top_level("Missing essential file")
        # The message as it must read, then where the files go.
        message, advice = self.message_text(box).split("\n", 1)
        self.assertEqual(message, "M1.exe not found")
        self.assertTrue(advice.startswith("Put M1 (m1, a Linux build, or m1.exe, a Windows one) with its m1.xml and "
                                          "roms folder in "), advice)
        self.assertIsNone(DESKTOP.window(MAIN_TITLE))
        self.assertEqual([window.name for window in children(self.application)], ["Missing essential file"])

        self.dismiss_with_enter("Missing essential file")
        self.assertEqual(self.launcher.wait(TIMEOUT), 1)


class AdviceOfTheSystem(LauncherScenario):
    """The advice in the box is in the commands of the user's own system,
    whose os-release the launcher reads in a mount namespace of its own, where
    it lies over this machine's."""

    def start_with_32_bit_m1(self, os_release, path, *mounts):
        """Starts the launcher beside a 32-bit Windows build of M1, as far as
        its headers tell, with that os-release, that PATH, and each further
        mount given as its mount command's arguments."""
        if os.geteuid() != 0:
            self.skipTest("only root may mount an os-release over the machine's own")
        self.folder = tempfile.mkdtemp(prefix="launch-", dir=FOLDER)
        self.put_files(self.folder, ALL_FILES)
        # The DOS header, pointing at the PE header just after it, and the i386 machine.
        header = bytearray(0x40)
        header[0:2], header[0x3c] = b"MZ", 0x40
        with open(os.path.join(self.folder, "m1.exe"), "wb") as m1:
            m1.write(bytes(header) + b"PE\0\0" + (0x14c).to_bytes(2, "little"))
        os_release_file = os.path.join(self.folder, "os-release")
        self.write(os_release_file, os_release)
        mount = shutil.which("mount")
        script = mount + ' --bind "$0" /etc/os-release && ' + "".join(
            mount + " " + " ".join(arguments) + " && " for arguments in mounts) + 'exec "$@"'
        self.start_launcher(self.folder, PATH=path, wrapper=(
            shutil.which("unshare"), "--mount", "--propagation", "private", "--", "/bin/sh", "-c", script,
            os_release_file))

    def test_a_windows_build_without_wine_is_told_fedoras_command(self):
        # No Wine on the PATH.
        self.start_with_32_bit_m1('NAME="Fedora Linux"\nID=fedora\nVERSION_ID=41\n',
                                  tempfile.mkdtemp(prefix="path-", dir=FOLDER))
        text = self.message_text(self.launch())
        self.assertEqual(text, "Install Wine, then press Launch M1 again:\n"
                               "   sudo dnf install wine\n"
                               "or use a Linux build of M1.\n\n"
                               "m1.exe is a 32-bit Windows program, and Wine is not installed to run it.")
        self.dismiss_with_enter("Cannot start M1")
        self.assertIsNone(self.launcher.poll())

    def test_a_32_bit_build_with_debians_wine_and_no_32_bit_loader_is_told_debians_commands(self):
        """Debian's own wine script, and no loader where it looks for the
        32-bit one: the box says so, and no terminal opens."""
        wine = shutil.which("wine")
        if wine is not None:
            with open(wine, "rb") as script:
                debians = b"/usr/lib/wine/wine" in script.read(4096)
        if wine is None or not debians:
            self.skipTest("Debian's wine is not installed")
        path = tempfile.mkdtemp(prefix="path-", dir=FOLDER)
        os.symlink(wine, os.path.join(path, "wine"))
        # A terminal that records that it was started.
        terminal_record = os.path.join(path, "terminal-was-started")
        self.write(os.path.join(path, "x-terminal-emulator"), "#!/bin/sh\ntouch '%s'\n" % terminal_record)
        # An empty folder in place of the loaders', where any are installed.
        self.start_with_32_bit_m1("ID=debian\nVERSION_ID=12\n", path, ("-t", "tmpfs", "tmpfs", "/usr/lib/wine"))

        text = self.message_text(self.launch())
        self.assertEqual(text, "Install Wine's 32-bit part, then press Launch M1 again:\n"
                               "   sudo dpkg --add-architecture i386\n"
                               "   sudo apt update\n"
                               "   sudo apt install wine wine32:i386\n"
                               "or use a Linux build of M1.\n\n"
                               "m1.exe is a 32-bit Windows program, and Wine's 32-bit part is not installed to run "
                               "it.")
        self.dismiss_with_enter("Cannot start M1")
        self.assertFalse(os.path.exists(terminal_record), "a terminal was started")
        self.assertIsNone(self.launcher.poll())


class WindowOnTheDesktop(LauncherScenario):

    def assert_window_class_is_the_one_its_menu_entry_names(self):
        startup_class = re.search(r"^StartupWMClass=(.*)$", read_file(DESKTOP_ENTRY), re.MULTILINE)
        self.assertIsNotNone(startup_class, "the menu entry names no window class")
        self.assertEqual(DESKTOP.window_class(MAIN_TITLE), ("corvalen", startup_class.group(1)))

    def test_window_is_tied_to_its_menu_entry_and_framed_by_the_desktop(self):
        self.open_launcher(ALL_FILES, choose_platform=True)
        self.top_level(MAIN_TITLE)
        if isinstance(DESKTOP, MutterSession):
            # GNOME draws no title bar for a Wayland client: the window is an
            # X11 one, on Xwayland, in GNOME's own frame with the whole title.
            self.assertIsNotNone(wait_for("the window on Xwayland", lambda: DESKTOP.window(MAIN_TITLE)))
            top = wait_for("GNOME's frame", lambda: DESKTOP.frame(MAIN_TITLE))[2]
            self.assertGreater(top, 0)
            actions = DESKTOP.allowed_actions(MAIN_TITLE)
            self.assertIn("_NET_WM_ACTION_CLOSE", actions)
            self.assertFalse(actions & {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                        "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}, actions)
            self.assert_window_class_is_the_one_its_menu_entry_names()
        elif isinstance(DESKTOP, WaylandSession):
            # sway draws title bars: the window stays a Wayland client.
            self.assertEqual(DESKTOP.shell(MAIN_TITLE), "xdg_shell")
            self.assertEqual(DESKTOP.app_id(MAIN_TITLE), APP_ID)
        else:
            self.assert_window_class_is_the_one_its_menu_entry_names()


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--corvalen", required=True)
    parser.add_argument("--desktop-entry")
    parser.add_argument("--named-m1")
    parser.add_argument("--platform", choices=("xcb", "wayland", "gnome"), default="xcb")
    options, rest = parser.parse_known_args()
    CORVALEN = os.path.abspath(options.corvalen)
    DESKTOP_ENTRY = options.desktop_entry and os.path.abspath(options.desktop_entry)
    NAMED_M1 = options.named_m1 and os.path.abspath(options.named_m1)
    SESSION = {"xcb": XSession, "wayland": WaylandSession, "gnome": MutterSession}[options.platform]
    if SESSION.unprivileged and os.geteuid() == 0:
        # The compositor refuses to run as root, and a session bus lets in its
        # own user alone: the whole session, this test and the launcher
        # included, runs as the user nobody. The tree this runs from may lie in
        # a folder closed to others, so that user runs copies of this test and
        # of the launcher, from a folder of their own.
        nobody = pwd.getpwnam("nobody")
        staged = tempfile.mkdtemp(prefix="corvalen-e2e-")
        try:
            os.chmod(staged, 0o755)
            script = shutil.copy(os.path.abspath(__file__), staged)
            launcher = shutil.copy(CORVALEN, staged)
            entry = ["--desktop-entry", shutil.copy(DESKTOP_ENTRY, staged)] if DESKTOP_ENTRY else []
            os.environ["HOME"] = nobody.pw_dir
            run = subprocess.run(["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                                  "--clear-groups", sys.executable, script, "--corvalen", launcher, *entry,
                                  "--platform", options.platform, *rest])
        finally:
            shutil.rmtree(staged)
        sys.exit(run.returncode)
    if not os.access(CORVALEN, os.X_OK):
        sys.exit("the user %s cannot run %s: its folders must be open to others"
                 % (pwd.getpwuid(os.geteuid()).pw_name, CORVALEN))
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
