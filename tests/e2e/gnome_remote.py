#!/usr/bin/env python3
"""Keys and pictures for the end-to-end tests on GNOME's Wayland session (gnome_session),
through mutter's own D-Bus interfaces, which reach Wayland clients as well as X11 ones:

  gnome_remote.py keys KEY...   presses and releases each KEY in turn: X keysyms in hex,
                                joined by "+" for keys held together ("ffe9+ff0d" is
                                Alt+Enter)
  gnome_remote.py shot FILE     writes one frame of the monitor to FILE as BGRx pixels and
                                prints its width and height
  gnome_remote.py hold FILE [SCALE]
                                gives the session a keyboard and a pointer and the monitor
                                SCALE (1 unless given: 2 is 200 %), then writes the session's
                                environment to FILE and stays while its parent (mutter, which
                                runs it as the session's first program) runs

A headless mutter has no input devices: its seat gains a keyboard only while a remote
desktop session runs, and a client takes up the keyboard only once the seat has one, so
keys sent through a session of their own would come before the client could take them.

Both need the session's bus (DBUS_SESSION_BUS_ADDRESS). A shot records the monitor with
mutter's ScreenCast through PipeWire; mutter sends frames only as the screen changes, so
the pointer is moved by one pixel in the bottom-right corner until a frame has come.
"""
import os
import signal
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


def remote_session(bus):
    manager = bus.get_object(REMOTE, '/org/gnome/Mutter/RemoteDesktop')
    path = manager.CreateSession(dbus_interface=REMOTE)
    session = bus.get_object(REMOTE, path)
    return dbus.Interface(session, REMOTE + '.Session'), session.Get(
        REMOTE + '.Session', 'SessionId', dbus_interface=PROPERTIES)


def press_keys(bus, keys):
    session, _ = remote_session(bus)
    session.Start()
    try:
        for chord in keys:
            symbols = [dbus.UInt32(int(key, 16)) for key in chord.split('+')]
            for symbol in symbols:
                session.NotifyKeyboardKeysym(symbol, True)
            for symbol in reversed(symbols):
                session.NotifyKeyboardKeysym(symbol, False)
        # The session's keyboard goes with it: its last keys are let through first.
        time.sleep(0.1)
    finally:
        session.Stop()


def shoot(bus, path):
    remote, remote_id = remote_session(bus)
    manager = bus.get_object(CAST, '/org/gnome/Mutter/ScreenCast')
    cast = bus.get_object(CAST, manager.CreateSession(
        dbus.Dictionary({'remote-desktop-session-id': remote_id}, signature='sv'),
        dbus_interface=CAST))
    stream_path = cast.RecordMonitor(
        '', dbus.Dictionary({'cursor-mode': dbus.UInt32(1)}, signature='sv'),
        dbus_interface=CAST + '.Session')
    stream = bus.get_object(CAST, stream_path)
    loop = GLib.MainLoop()
    nodes = []

    def added(node):
        nodes.append(int(node))
        loop.quit()

    stream.connect_to_signal('PipeWireStreamAdded', added, dbus_interface=CAST + '.Stream')
    remote.Start()
    try:
        GLib.timeout_add_seconds(TIMEOUT_SECONDS, loop.quit)
        loop.run()
        if not nodes:
            sys.exit('no screen cast stream came')
        width, height = stream.Get(CAST + '.Stream', 'Parameters',
                                   dbus_interface=PROPERTIES)['size']
        grab = subprocess.Popen(
            ['gst-launch-1.0', '-q', 'pipewiresrc', 'path=%d' % nodes[0], 'num-buffers=1', '!',
             'videoconvert', '!', 'video/x-raw,format=BGRx', '!', 'filesink',
             'location=' + path])
        deadline = time.monotonic() + TIMEOUT_SECONDS
        step = 0
        while grab.poll() is None and time.monotonic() < deadline:
            remote.NotifyPointerMotionAbsolute(stream_path, float(width - 1 - step),
                                               float(height - 1))
            step = 1 - step
            time.sleep(0.05)
        if grab.poll() is None:
            grab.kill()
            sys.exit('no frame came')
        if grab.returncode != 0:
            sys.exit('gst-launch-1.0 failed')
        print(int(width), int(height))
    finally:
        remote.Stop()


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
    if scale != 1:
        scale_monitor(bus, scale)
    session, _ = remote_session(bus)
    session.Start()
    # mutter makes a session's devices as they are first used: a Shift tap and a step of
    # the pointer, before any client window exists.
    session.NotifyKeyboardKeysym(dbus.UInt32(0xffe1), True)
    session.NotifyKeyboardKeysym(dbus.UInt32(0xffe1), False)
    session.NotifyPointerMotionRelative(1.0, 1.0)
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
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if sys.argv[1] == 'keys':
        press_keys(bus, sys.argv[2:])
    elif sys.argv[1] == 'shot':
        shoot(bus, sys.argv[2])
    else:
        hold(bus, sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 1)


if __name__ == '__main__':
    main()
