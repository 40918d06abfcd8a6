#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Recording stand-ins for the session services that keep a machine awake,
on the session bus: GNOME's session manager and screensaver (the pair the
GTK portal backend needs before it inhibits suspend through the session
manager), and the freedesktop power manager (as Xfce's answers). Every
inhibit and release is written as one line to LOG, with the number of
inhibitions held afterwards over all of them.

    session_services.py LOG [--gnome] [--power-manager]

Like the real services, an inhibition ends when the connection that asked
for it closes, and the session manager refuses one without an application
id ("Application ID not specified"), as gnome-session does.
"""

import argparse
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

held = {}
next_cookie = [1]
log = None


def write(line):
    log.write(line + "\n")
    log.flush()


def take(kind):
    cookie = next_cookie[0]
    next_cookie[0] += 1
    held[cookie] = kind
    return cookie


class GeneralError(dbus.DBusException):
    _dbus_error_name = "org.gnome.SessionManager.GeneralError"


class Owners:
    """The connection each inhibition was asked on: it ends with it."""

    def __init__(self, bus, kind):
        self.owners = {}
        self.kind = kind
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")

    def owner_changed(self, name, old, new):
        if new or not name.startswith(":"):
            return
        for cookie in [c for c, owner in self.owners.items() if owner == name]:
            held.pop(cookie, None)
            del self.owners[cookie]
            write(f"{self.kind}-gone cookie={cookie} held={len(held)}")


class SessionManager(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.owners = Owners(bus, "gnome")

    @dbus.service.method("org.gnome.SessionManager", in_signature="susu", out_signature="u",
                         sender_keyword="sender")
    def Inhibit(self, app_id, toplevel_xid, reason, flags, sender=None):
        if not app_id:
            write(f"gnome-refused flags={int(flags)} reason={reason} held={len(held)}")
            raise GeneralError("Application ID not specified")
        cookie = take("gnome")
        self.owners.owners[cookie] = sender
        write(f"gnome-inhibit cookie={cookie} flags={int(flags)} xid={int(toplevel_xid)} "
              f"app={app_id} reason={reason} held={len(held)}")
        return cookie

    @dbus.service.method("org.gnome.SessionManager", in_signature="u")
    def Uninhibit(self, cookie):
        held.pop(int(cookie), None)
        self.owners.owners.pop(int(cookie), None)
        write(f"gnome-uninhibit cookie={int(cookie)} held={len(held)}")

    @dbus.service.method("org.gnome.SessionManager", in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        return bool(held)

    @dbus.service.method("org.gnome.SessionManager", in_signature="ss", out_signature="o")
    def RegisterClient(self, app_id, startup_id):
        return "/org/gnome/SessionManager/Client1"

    @dbus.service.method("org.gnome.SessionManager", out_signature="b")
    def IsSessionRunning(self):
        return True


class ScreenSaver(dbus.service.Object):
    @dbus.service.method("org.gnome.ScreenSaver", out_signature="b")
    def GetActive(self):
        return False

    @dbus.service.signal("org.gnome.ScreenSaver", signature="b")
    def ActiveChanged(self, active):
        pass


class PowerManager(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.bus = bus
        self.owners = Owners(bus, "pm")

    @dbus.service.method("org.freedesktop.PowerManagement.Inhibit", in_signature="ss",
                         out_signature="u", sender_keyword="sender")
    def Inhibit(self, application, reason, sender=None):
        cookie = take("power-manager")
        self.owners.owners[cookie] = sender
        pid = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").GetConnectionUnixProcessID(
            sender, dbus_interface="org.freedesktop.DBus")
        write(f"pm-inhibit cookie={cookie} pid={int(pid)} app={application} reason={reason} "
              f"held={len(held)}")
        return cookie

    @dbus.service.method("org.freedesktop.PowerManagement.Inhibit", in_signature="u")
    def UnInhibit(self, cookie):
        held.pop(int(cookie), None)
        self.owners.owners.pop(int(cookie), None)
        write(f"pm-uninhibit cookie={int(cookie)} held={len(held)}")

    @dbus.service.method("org.freedesktop.PowerManagement.Inhibit", out_signature="b")
    def HasInhibit(self):
        return bool(held)



def main():
    global log
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("log")
    parser.add_argument("--gnome", action="store_true")
    parser.add_argument("--power-manager", action="store_true")
    args = parser.parse_args()
    log = open(args.log, "a", encoding="utf-8")

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    keep = []
    if args.gnome:
        keep.append(dbus.service.BusName("org.gnome.SessionManager", bus, do_not_queue=True))
        keep.append(SessionManager(bus, "/org/gnome/SessionManager"))
        keep.append(dbus.service.BusName("org.gnome.ScreenSaver", bus, do_not_queue=True))
        keep.append(ScreenSaver(bus, "/org/gnome/ScreenSaver"))
    if args.power_manager:
        keep.append(dbus.service.BusName("org.freedesktop.PowerManagement", bus, do_not_queue=True))
        keep.append(PowerManager(bus, "/org/freedesktop/PowerManagement/Inhibit"))
    write("ready")
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
