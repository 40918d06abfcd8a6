// SPDX-License-Identifier: MIT
// Build-time helper: writes one of the program's XPM pictures as the PNG that
// icon themes want. Reading XPM and writing PNG are built into QtGui, so no
// image plugin or display is needed.
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT.xpm OUTPUT.png SIZE\n", argv[0]);
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]), "XPM");
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    // An icon installed under NxN/apps must be exactly that size, or themes
    // scale it and blur the little egg.
    const int size = QString::fromLocal8Bit(argv[3]).toInt();
    if (picture.width() != size || picture.height() != size) {
        std::fprintf(stderr, "%s: %s is %dx%d, expected %dx%d\n", argv[0], argv[1], picture.width(),
                     picture.height(), size, size);
        return 1;
    }
    if (!picture.convertToFormat(QImage::Format_ARGB32)
             .save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
