#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints on one line what the desktop's own power management says it holds,
as its settings and applets read it:

    power_holds.py gnome    suspend=B idle=B holds=APP/REASON/FLAGS/XID;...
    power_holds.py plasma   suspend=B screen=B holds=APP/REASON;...
    power_holds.py xfce     suspend=B holds=APP;...

suspend, idle and screen are 1 or 0: whether the session manager (GNOME),
powerdevil's policy agent (Plasma) or xfce4-power-manager (Xfce) says that
suspending, idling (which locks the screen) or changing the screen settings
(blanking it, turning it off) is held back now.
"""

import sys

import dbus

# A service that does not answer within this many seconds fails the read.
TIMEOUT = 5


def gnome(bus):
    name = "org.gnome.SessionManager"
    manager = dbus.Interface(bus.get_object(name, "/org/gnome/SessionManager"), name)
    holds = []
    for path in manager.GetInhibitors(timeout=TIMEOUT):
        inhibitor = dbus.Interface(bus.get_object(name, path), name + ".Inhibitor")
        holds.append(f"{inhibitor.GetAppId(timeout=TIMEOUT)}/{inhibitor.GetReason(timeout=TIMEOUT)}/"
                     f"{int(inhibitor.GetFlags(timeout=TIMEOUT))}/"
                     f"{int(inhibitor.GetToplevelXid(timeout=TIMEOUT))}")
    return (f"suspend={int(manager.IsInhibited(dbus.UInt32(4), timeout=TIMEOUT))} "
            f"idle={int(manager.IsInhibited(dbus.UInt32(8), timeout=TIMEOUT))} holds={';'.join(holds)}")


def plasma(bus):
    name = "org.kde.Solid.PowerManagement.PolicyAgent"
    agent = dbus.Interface(bus.get_object(name, "/org/kde/Solid/PowerManagement/PolicyAgent"), name)
    holds = [f"{application}/{reason}"
             for application, reason in agent.ListInhibitions(timeout=TIMEOUT)]
    return (f"suspend={int(agent.HasInhibition(dbus.UInt32(1), timeout=TIMEOUT))} "
            f"screen={int(agent.HasInhibition(dbus.UInt32(4), timeout=TIMEOUT))} "
            f"holds={';'.join(holds)}")


def xfce(bus):
    name = "org.freedesktop.PowerManagement"
    manager = dbus.Interface(bus.get_object(name, "/org/freedesktop/PowerManagement/Inhibit"),
                             name + ".Inhibit")
    return (f"suspend={int(manager.HasInhibit(timeout=TIMEOUT))} "
            f"holds={';'.join(manager.GetInhibitors(timeout=TIMEOUT))}")


def main():
    desktops = {"gnome": gnome, "plasma": plasma, "xfce": xfce}
    if len(sys.argv) != 2 or sys.argv[1] not in desktops:
        print(__doc__, file=sys.stderr)
        return 2
    print(desktops[sys.argv[1]](dbus.SessionBus()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
