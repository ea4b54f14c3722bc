#!/usr/bin/python3
"""What a blind user hears: the launcher driven by keys on an X server of its
own while Orca, the screen reader, listens on the same accessibility bus.

Orca needs no speech server here: it logs each utterance, with the time it
was made, as a "SPEECH OUTPUT" line of its debug log. It writes that log in
blocks, so the log is read once Orca has ended, and each utterance is matched
by its time to the step that caused it. Run with Orca 43 (Debian 12), 48
(Debian 13) and 51 (Debian unstable).

Usage: orca_e2e.py --corvalen PATH [unittest arguments]
with the caption of the launcher's window, as built, in CORVALEN_CAPTION.
"""

import argparse
import collections
import datetime
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

import launcher_e2e as e2e

ORCA = None  # the running screen reader
ORCA_LOG = None

# Orca's settings: speech on, but without a speech server, so that it only
# logs what it would say; no braille, no sounds and no echo of the keys typed.
# Orca 43 reads them from this file.
ORCA_SETTINGS = {
    "general": {
        # No speech server to fall back on either: Orca would start one.
        "speechServerFactory": "none",
        "speechFactoryModules": [],
        "enableBraille": False,
        "enableSound": False,
        "enableKeyEcho": False,
        "profile": ["Default", "default"],
        "activeProfile": ["Default", "default"],
        "startingProfile": ["Default", "default"],
    },
    "profiles": {"default": {"profile": ["Default", "default"]}},
    "pronunciations": {},
    "keybindings": {},
}

# Orca 51 reads the same from GSettings, under its default profile. It falls
# back on Speech Dispatcher, which it then starts inside its own process
# namespace, and logs each utterance all the same.
ORCA_GSETTINGS = """
[org/gnome/orca/default/typing-echo]
key-echo=false
[org/gnome/orca/default/braille]
enabled=false
[org/gnome/orca/default/sound]
enabled=false
"""


def orca_version():
    """Orca's major version: "43.1" from Orca 43, "Orca version 51.1, ..." from Orca 51."""
    said = subprocess.run(["orca", "--version"], check=True, capture_output=True, text=True).stdout
    return int(re.search(r"(\d+)\.\d+", said).group(1))


def accessibility_bus():
    """The address of the session's accessibility bus, which the session bus
    starts on demand."""
    return subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                           "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                          check=True, capture_output=True, text=True).stdout.strip()[2:-3]


def listens_for_focus(address):
    """Whether some client of the accessibility registry, Orca once it is up,
    listens for focus changes."""
    events = subprocess.run(["gdbus", "call", "--address", address, "--dest", "org.a11y.atspi.Registry",
                             "--object-path", "/org/a11y/atspi/registry",
                             "--method", "org.a11y.atspi.Registry.GetRegisteredEvents"],
                            capture_output=True, text=True).stdout
    return "Object:StateChanged:Focused" in events and "Window:Activate" in events


def start_orca():
    global ORCA, ORCA_LOG
    home = os.path.join(e2e.FOLDER, "orca-home")
    data = os.path.join(home, ".local", "share")
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(data, "orca"))
    with open(os.path.join(data, "orca", "user-settings.conf"), "w") as file:
        json.dump(ORCA_SETTINGS, file)
    # GLib's own file backend, as the session has no settings service.
    os.makedirs(os.path.join(config, "glib-2.0", "settings"))
    with open(os.path.join(config, "glib-2.0", "settings", "keyfile"), "w") as file:
        file.write(ORCA_GSETTINGS)
    ORCA_LOG = os.path.join(e2e.FOLDER, "orca-debug.log")
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=config,
                       XDG_CACHE_HOME=os.path.join(home, ".cache"), GSETTINGS_BACKEND="keyfile")
    # --replace ends every other Orca of this user, and Orca refuses to run
    # beside one: in a process namespace of its own it sees only itself. A user
    # namespace lets any user make one.
    ORCA = subprocess.Popen(["unshare", "--user", "--map-current-user", "--pid", "--fork", "--mount-proc",
                             "--kill-child", "orca", "--replace", "--debug-file", ORCA_LOG],
                            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    address = accessibility_bus()
    e2e.wait_for("Orca to listen on the accessibility bus", lambda: ORCA.poll() is None and listens_for_focus(address))


def stop_orca():
    """Ends Orca, which then writes the rest of its log."""
    if ORCA.poll() is None:
        os.killpg(ORCA.pid, signal.SIGTERM)
        try:
            ORCA.wait(e2e.TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(ORCA.pid, signal.SIGKILL)
            ORCA.wait()


def setUpModule():
    e2e.setUpModule()
    start_orca()


def tearDownModule():
    stop_orca()
    e2e.tearDownModule()


Utterance = collections.namedtuple("Utterance", "time text")


def utterances(log):
    """What Orca said, in order, each with the time it said it. A text of
    several lines goes on over indented lines of the log."""
    said = []
    # The text, then the voice it is spoken in: on one line in Orca 43's log,
    # over several in Orca 48's and 51's, which end it at the end of a line.
    for found in re.finditer(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '((?:.|\n {18})*?)'(?: voice=\S+)? ?\{(?:.|\n {18})*?\}$",
                             log, re.MULTILINE):
        spoken = datetime.datetime.strptime(found.group(1), "%H:%M:%S.%f").time()
        said.append(Utterance(spoken, found.group(2).replace("\n" + " " * 18, "\n")))
    return said


def orca_is_idle(pid):
    """Whether Orca waits for something to do: none of its threads runs or
    waits to run, and it has used no processor time for a while."""
    def state():
        threads = []
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            threads.append((fields[0], int(fields[11]) + int(fields[12])))
        return threads
    before = state()
    time.sleep(0.5)
    return all(run not in "RD" for run, _ in before) and state() == before


def wait_until_orca_is_idle():
    """Waits until Orca has presented everything it was told."""
    # Orca runs as the only child of unshare.
    with open("/proc/%d/task/%d/children" % (ORCA.pid, ORCA.pid)) as children:
        orca = int(children.read().split()[0])
    e2e.wait_for("Orca to be done", lambda: orca_is_idle(orca) and orca_is_idle(orca))


# One step of a blind user's way through the launcher: the keys pressed in a
# window, what the launcher shows once it has taken them, what Orca must say in
# answer (each a part of its speech, in this order), and what it must not say.
# Orca names a button by its AT-SPI role, "push button", or "button" since
# AT-SPI 2.56: {button} stands for that name.
Step = collections.namedtuple("Step", "name window keys shown says never", defaults=((),))

MAIN = e2e.MAIN_TITLE
MESSAGE = "Missing ROM file"


def game(name):
    return lambda t: e2e.has_state(t.game, e2e.pyatspi.STATE_FOCUSED) and t.game.name == name


def song(name):
    return lambda t: e2e.has_state(t.songs, e2e.pyatspi.STATE_FOCUSED) and t.selected_entry(t.songs) == name


# The game list, as the focus enters its choice. Orca 43 says its label and
# role. Orca 48 and 51 say nothing of a control round the focus whose name is
# the focused entry's, as a Qt drop-down list's is, but its role: there it is
# the list's role alone.
GAME_LIST = "{game_list}"


def game_list(version):
    return "Select the game... combo box" if version <= 43 else "combo box"


# Virtua Cop's archive is missing.
STEPS = (
    Step("WindowOpens", MAIN, (), game("(0)  Virtua Racing"), (MAIN, GAME_LIST, "(0)  Virtua Racing")),
    Step("DownInGameList", MAIN, ("Down",), game("(1)  Virtua Fighter"), ("(1)  Virtua Fighter",), ("Song", "Main theme")),
    Step("TabToSongList", MAIN, ("Tab",), song("(1)  Main theme"), ("Song", "(1)  Main theme")),
    Step("DownInSongList", MAIN, ("Down",), song("(2)  "), ("(2)",), ("Game", "Virtua")),
    Step("TabToButton", MAIN, ("Tab",), lambda t: e2e.has_state(t.launch, e2e.pyatspi.STATE_FOCUSED),
         ("Launch M1 {button}",)),
    Step("TabToGameList", MAIN, ("Tab",), game("(1)  Virtua Fighter"), (GAME_LIST, "(1)  Virtua Fighter"), ("Song",)),
    Step("EndChoosesAGameWithoutItsArchive", MAIN, ("End",), lambda t: e2e.DESKTOP.window(MESSAGE),
         ("alert " + MESSAGE, "The sound ROMs for Virtua Cop were not found.\n\nMake sure that the file \n"
                              "   > VirtuaCop.zip <\n is in the same directory as M1.exe.", "OK {button}"),
         ("Song",)),
    Step("EnterClosesTheMessage", MESSAGE, ("Return",), game("(3)  Virtua Cop  (n/a)"),
         (MAIN, GAME_LIST, "(3)  Virtua Cop  (n/a)"), ("Song",)),
    Step("UpInGameList", MAIN, ("Up",), game("(2)  Daytona USA"), ("(2)  Daytona USA",), ("Song", "Select A Car")),
    Step("HomeInGameList", MAIN, ("Home",), game("(0)  Virtua Racing"), ("(0)  Virtua Racing",), ("Song",)),
    Step("PickFromTheOpenList", MAIN, ("alt+Down", "Down", "Return"), game("(1)  Virtua Fighter"),
         ("(1)  Virtua Fighter",), ("Song",)),
)


class WhatOrcaSays(e2e.LauncherScenario):

    def test_each_step_of_the_way(self):
        # The first step starts with the launcher.
        started = [datetime.datetime.now().time()]
        self.open_launcher([name for name in e2e.ALL_FILES if name != "VirtuaCop.zip"])
        window = self.top_level(MAIN)
        self.game = e2e.find(window, e2e.pyatspi.ROLE_COMBO_BOX)
        self.songs = e2e.find(window, e2e.pyatspi.ROLE_LIST, "Song")
        self.launch = e2e.find(window, e2e.pyatspi.ROLE_PUSH_BUTTON, "Launch M1")
        for index, step in enumerate(STEPS):
            if index:
                started.append(datetime.datetime.now().time())
            if step.keys:
                e2e.DESKTOP.press(step.window, *step.keys)
            else:
                e2e.DESKTOP.focus(step.window)
            if step.window != MAIN:
                # The focus goes back to the launcher's window, as a window
                # manager gives it back once a message is gone.
                e2e.wait_for(step.window + " to go away", lambda: e2e.DESKTOP.window(step.window) is None)
                e2e.DESKTOP.focus(MAIN)
            e2e.wait_for(step.name + " to be done", lambda: step.shown(self))
            wait_until_orca_is_idle()
        stop_orca()
        with open(ORCA_LOG, errors="replace") as log:
            said = utterances(log.read())

        names = {"button": e2e.pyatspi.Atspi.role_get_name(e2e.pyatspi.ROLE_PUSH_BUTTON),
                 "game_list": game_list(orca_version())}
        for index, step in enumerate(STEPS):
            end = started[index + 1] if index + 1 < len(STEPS) else datetime.time.max
            heard = " | ".join(u.text for u in said if started[index] <= u.time < end)
            with self.subTest(step.name):
                position = 0
                for part in (part.format(**names) for part in step.says):
                    found = heard.find(part, position)
                    self.assertNotEqual(found, -1, "%r not said after %r: %r" % (part, heard[:position], heard))
                    position = found + len(part)
                for part in step.never:
                    self.assertNotIn(part, heard)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--corvalen", required=True)
    options, rest = parser.parse_known_args()
    e2e.CORVALEN = os.path.abspath(options.corvalen)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
