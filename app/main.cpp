// SPDX-License-Identifier: MIT
#include "windows/NaksuriProgram.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Prefer X11 (XWayland on a Wayland session), where the window manager
    // honours stay-on-top and the window's own placement; a pure Wayland
    // compositor decides both itself. Wayland stays the fallback for sessions
    // without X, and a platform the user chose is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // The sound dialog's name filters are the only patterns the program
    // matches, a few file names at a time. Compiled to machine code (Qt's
    // default) they would page in pcre2's compiler and keep its code mapped
    // for the rest of the run, some 300 KiB; the interpreter is as quick here.
    // Qt reads the switch once, at the first match. A user's value stays.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");

    QApplication app(argc, argv);
    const naksuri::NaksuriProgram program(app);
    return QApplication::exec();
}
