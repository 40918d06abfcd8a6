// SPDX-License-Identifier: MIT
// Build-time helper: decodes the program's XPM pictures once, here, and writes
// their pixels as C++ arrays, so that the program shows them without parsing
// anything at start-up. Pictures marked "keyed" get the colour of their
// bottom-left pixel made transparent, so the drawings need no alpha of their own.
//
//   naksuri_embed_pictures OUTPUT.cpp NAME=FILE.xpm[:keyed]...
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>
#include <cstdio>

namespace {

// An unreadable file gives a null image, which stays null through the conversions; main tells
// failure by that.
QImage decode(const QString& file, bool keyed)
{
    // With 32 bits a pixel, whatever palette the XPM has, each scan line can be walked as QRgb
    // values.
    QImage image = QImage(file, "XPM").convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || !keyed)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Copied before the loop, which clears this pixel too. Only exact matches of the key go; a
    // shade one step off stays opaque.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    // PictureData promises premultiplied pixels, and Pictures.cpp wraps them as such without
    // converting.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

int main(int argc, char* argv[])
{
    // Exit code 2 means wrong arguments, 1 a file that could not be read or written.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp NAME=FILE.xpm[:keyed]...\n", argv[0]);
        return 2;
    }
    // The text is gathered in memory and the output opened last, so a bad argument or picture
    // leaves an earlier output file as it was.
    QString text;
    QTextStream out(&text);
    // The include matters: a namespace-scope const is local to its file unless declared extern
    // first, so each NAME must be one PictureData.h declares.
    out << "// Generated at build time by naksuri_embed_pictures from the XPM pictures.\n"
           "#include \"resources/PictureData.h\"\n\n"
           "namespace naksuri::pictures {\n";
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(u'=');
        // Catches a missing '=' (-1) and an empty name (0).
        if (equals <= 0) {
            std::fprintf(stderr, "%s: expected NAME=FILE, got %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString name = argument.left(equals);
        QString file = argument.mid(equals + 1);
        // "ok=a.xpm:keyed" gives the name ok and, with the six characters of ":keyed" cut off, the
        // file a.xpm.
        const bool keyed = file.endsWith(QLatin1String(":keyed"));
        if (keyed)
            file.chop(6);
        const QImage image = decode(file, keyed);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], qPrintable(file));
            return 1;
        }
        out << "\nnamespace {\nconst std::uint32_t " << name << "Pixels[] = {";
        for (int y = 0; y < image.height(); ++y) {
            // Pixels are written as whole numbers, alpha in the top byte, so byte order plays no
            // part: opaque red becomes 0xffff0000.
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            out << "\n   ";
            for (int x = 0; x < image.width(); ++x)
                out << " 0x" << QString::number(line[x], 16).rightJustified(8, u'0') << ',';
        }
        out << "\n};\n} // namespace\n"
            << "const PictureData " << name << "{" << image.width() << ", " << image.height()
            << ", " << name << "Pixels};\n";
    }
    out << "\n} // namespace naksuri::pictures\n";
    out.flush();

    QFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
