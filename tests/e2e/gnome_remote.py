#!/usr/bin/env python3
"""Keys and pictures for the end-to-end tests on GNOME's Wayland session (gnome_session),
through mutter's own D-Bus interfaces, which reach Wayland clients as well as X11 ones:

  gnome_remote.py hold FILE [SCALE]
                                gives the session a keyboard and a pointer and the monitor
                                SCALE (1 unless given: 2 is 200 %) and starts a screen cast
                                of the monitor, then writes the session's environment to
                                FILE and stays while its parent (mutter, which runs it as
                                the session's first program) runs, serving the requests
                                below on the socket $XDG_RUNTIME_DIR/remote
  gnome_remote.py keys KEY...   presses and releases each KEY in turn: X keysyms in hex,
                                joined by "+" for keys held together ("ffe9+ff0d" is
                                Alt+Enter)
  gnome_remote.py shot FILE     writes a frame of the monitor that came after the request
                                to FILE as BGRx pixels and prints its width and height

keys and shot hand their request to hold, one line on the socket ("keys KEY...", "shot
FILE"), and print its answer, one line: "pressed", or the frame's width and height, or what
went wrong. The end-to-end rig talks to the socket itself.

A headless mutter has no input devices: its seat gains a keyboard only while a remote
desktop session runs, and a client takes up the keyboard only once the seat has one, so
keys sent through a session of their own would come before the client could take them.
Nor could such a session end at any moment: its keyboard goes with it, and with it the
keys mutter has not yet handed on. So one session, hold's, lasts as long as mutter; keys
are answered once mutter has taken each press and release.

Each picture is one frame of hold's screen cast read through PipeWire by gst-launch-1.0.
mutter sends frames only as the screen changes, so the pointer is moved by one pixel in
the bottom-right corner until a frame has come: that frame came after the request. One
process, one remote desktop session and one screen cast serve every request: on a busy
machine, starting Python and a screen cast anew for each picture took seconds.
"""
import os
import signal
import socket
import subprocess
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

REMOTE = 'org.gnome.Mutter.RemoteDesktop'
DISPLAY_CONFIG = 'org.gnome.Mutter.DisplayConfig'
CAST = 'org.gnome.Mutter.ScreenCast'
PROPERTIES = 'org.freedesktop.DBus.Properties'
TIMEOUT_SECONDS = 20


def remote_socket():
    return os.path.join(os.environ['XDG_RUNTIME_DIR'], 'remote')


def ask_hold(request):
    """Hands one request to hold and returns its answer."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(2 * TIMEOUT_SECONDS)
        connection.connect(remote_socket())
        connection.sendall((request + '\n').encode())
        return connection.makefile().readline().strip()


class Remote:
    """hold's remote desktop session and the screen cast of the monitor linked to it."""

    def __init__(self, bus):
        manager = bus.get_object(REMOTE, '/org/gnome/Mutter/RemoteDesktop')
        session = bus.get_object(REMOTE, manager.CreateSession(dbus_interface=REMOTE))
        self.session = dbus.Interface(session, REMOTE + '.Session')
        session_id = session.Get(REMOTE + '.Session', 'SessionId', dbus_interface=PROPERTIES)
        casts = bus.get_object(CAST, '/org/gnome/Mutter/ScreenCast')
        cast = bus.get_object(CAST, casts.CreateSession(
            dbus.Dictionary({'remote-desktop-session-id': session_id}, signature='sv'),
            dbus_interface=CAST))
        self.stream_path = cast.RecordMonitor(
            '', dbus.Dictionary({'cursor-mode': dbus.UInt32(1)}, signature='sv'),
            dbus_interface=CAST + '.Session')
        self.stream = bus.get_object(CAST, self.stream_path)
        loop = GLib.MainLoop()
        nodes = []

        def added(node):
            nodes.append(int(node))
            loop.quit()

        self.stream.connect_to_signal('PipeWireStreamAdded', added,
                                      dbus_interface=CAST + '.Stream')
        self.session.Start()
        GLib.timeout_add_seconds(TIMEOUT_SECONDS, loop.quit)
        loop.run()
        if not nodes:
            sys.exit('gnome_remote.py: no screen cast stream came')
        self.node = nodes[0]
        self.width, self.height = (int(n) for n in self.stream.Get(
            CAST + '.Stream', 'Parameters', dbus_interface=PROPERTIES)['size'])
        self.step = 0

    def nudge_pointer(self):
        """Moves the pointer by one pixel in the bottom-right corner."""
        self.session.NotifyPointerMotionAbsolute(
            self.stream_path, float(self.width - 1 - self.step), float(self.height - 1))
        self.step = 1 - self.step

    def press(self, chords):
        for chord in chords:
            symbols = [dbus.UInt32(int(key, 16)) for key in chord.split('+')]
            for symbol in symbols:
                self.session.NotifyKeyboardKeysym(symbol, True)
            for symbol in reversed(symbols):
                self.session.NotifyKeyboardKeysym(symbol, False)
        return 'pressed'

    def shoot(self, path):
        grab = subprocess.Popen(
            ['gst-launch-1.0', '-q', 'pipewiresrc', 'path=%d' % self.node, 'num-buffers=1', '!',
             'videoconvert', '!', 'video/x-raw,format=BGRx', '!', 'filesink',
             'location=' + path], stderr=subprocess.PIPE)
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while grab.poll() is None and time.monotonic() < deadline:
            self.nudge_pointer()
            time.sleep(0.05)
        if grab.poll() is None:
            grab.kill()
            grab.wait()
            return 'no frame came within %d s' % TIMEOUT_SECONDS
        if grab.returncode != 0:
            return 'gst-launch-1.0 failed: ' + grab.stderr.read().decode(errors='replace')
        return '%d %d' % (self.width, self.height)

    def answer(self, request):
        words = request.split()
        try:
            if words and words[0] == 'keys':
                return self.press(words[1:])
            if len(words) == 2 and words[0] == 'shot':
                return self.shoot(words[1])
            return 'no such request: ' + request
        except (dbus.DBusException, ValueError, OSError) as error:
            return str(error).replace('\n', ' ')


def scale_monitor(bus, scale):
    """Gives the one monitor, in its current mode, the scale, as GNOME's display settings
    do (for this session only)."""
    config = dbus.Interface(bus.get_object(DISPLAY_CONFIG, '/org/gnome/Mutter/DisplayConfig'),
                            DISPLAY_CONFIG)
    serial, monitors, _, _ = config.GetCurrentState()
    (connector, _, _, _), modes, _ = monitors[0]
    mode = next(mode[0] for mode in modes if mode[6].get('is-current'))
    temporary = dbus.UInt32(1)
    config.ApplyMonitorsConfig(
        serial, temporary,
        [(dbus.Int32(0), dbus.Int32(0), dbus.Double(scale), dbus.UInt32(0), True,
          [(connector, mode, dbus.Dictionary({}, signature='sv'))])],
        dbus.Dictionary({}, signature='sv'))


def hold(bus, path, scale):
    def step(what):
        print('gnome_remote.py: ' + what, file=sys.stderr, flush=True)

    if scale != 1:
        step('the monitor at scale %g' % scale)
        scale_monitor(bus, scale)
    step("a remote desktop session and a screen cast: the seat's keyboard and pointer")
    remote = Remote(bus)
    # mutter makes a session's devices as they are first used: a Shift tap and a step of
    # the pointer, before any client window exists.
    remote.press(['ffe1'])
    remote.nudge_pointer()

    # Requests, one line a connection, each answered with one line.
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(remote_socket())
    listener.listen()

    def request(_source, _condition):
        connection, _ = listener.accept()
        with connection:
            connection.settimeout(TIMEOUT_SECONDS)
            try:
                asked = connection.makefile().readline().strip()
                connection.sendall((remote.answer(asked) + '\n').encode())
            except OSError:
                pass
        return True

    GLib.io_add_watch(listener.fileno(), GLib.IO_IN, request)
    step('the session is up: its environment in ' + path)
    with open(path + '.new', 'w', encoding='utf-8') as written:
        for name, value in os.environ.items():
            written.write('%s=%s\n' % (name, value))
    os.rename(path + '.new', path)
    parent = os.getppid()
    loop = GLib.MainLoop()

    def parent_gone():
        if os.getppid() != parent:
            loop.quit()
        return True

    GLib.timeout_add(500, parent_gone)
    signal.signal(signal.SIGTERM, lambda *_: loop.quit())
    loop.run()


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ('keys', 'shot', 'hold'):
        sys.exit(__doc__)
    if sys.argv[1] in ('keys', 'shot'):
        answer = ask_hold(' '.join(sys.argv[1:]))
        print(answer)
        sys.exit(0 if answer == 'pressed' or answer[:1].isdigit() else 1)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    hold(dbus.SessionBus(), sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 1)


if __name__ == '__main__':
    main()
