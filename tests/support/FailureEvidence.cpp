// SPDX-License-Identifier: MIT
#include "FailureEvidence.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Gathers what a failed window test leaves behind: a text list of windows and a screenshot, both
// in one folder per test. keepFailureEvidence() gets the folder from evidenceFolder() and the text
// from describeWindows(), which joins two views: the X server's, read through XReader, and Qt's
// own top-level widgets. Each xcb reply is held by the owning pointer declared here, because xcb
// allocates replies with malloc and leaves freeing them to the caller.
template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply, which xcb returns on an error, becomes an empty pointer for which std::free is not
// called, so callers only have to test it.
template <typename Reply> XReply<Reply> reply(Reply* raw)
{
    return XReply<Reply>(raw, &std::free);
}

// Read over the test's own connection, not with tools: a failure on a loaded machine must not
// wait for more processes to start.
class XReader
{
public:
    XReader()
    {
        // The interface is null when Qt runs on another platform plugin than an X11 one; m_x then
        // stays null. The connection is borrowed from Qt and must not be closed here.
        if (auto* x11 =
                qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            m_x = x11->connection();
        if (m_x)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    }

    // Check this before calling anything below: the other methods hand m_x to xcb untested.
    bool available() const { return m_x != nullptr; }
    xcb_window_t root() const { return m_root; }

    // The 1 asks for existing atoms only, so a name nobody has interned gives XCB_ATOM_NONE
    // instead of being created on the server.
    xcb_atom_t atom(const char* name) const
    {
        const auto answer = reply(xcb_intern_atom_reply(
            m_x, xcb_intern_atom(m_x, 1, std::uint16_t(qstrlen(name)), name), nullptr));
        return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString atomName(xcb_atom_t atom) const
    {
        const auto answer =
            reply(xcb_get_atom_name_reply(m_x, xcb_get_atom_name(m_x, atom), nullptr));
        if (!answer)
            return QString::number(atom);
        // The name in the reply has no terminating null, hence the explicit length.
        return QString::fromLatin1(xcb_get_atom_name_name(answer.get()),
                                   xcb_get_atom_name_name_length(answer.get()));
    }

    std::vector<std::uint32_t> values32(xcb_window_t window, const char* property) const
    {
        const auto answer = reply(xcb_get_property_reply(
            m_x, xcb_get_property(m_x, 0, window, atom(property), XCB_ATOM_ANY, 0, 1024), nullptr));
        // A missing property comes back with format 0 and a vanished window with no reply; both
        // give an empty list.
        if (!answer || answer->format != 32)
            return {};
        const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
        // The length is in bytes: three window ids are 12 bytes, and 12 / 4 = 3 values. They are
        // copied out before the reply is freed.
        return {value, value + xcb_get_property_value_length(answer.get()) / 4};
    }

    QString text(xcb_window_t window, const char* property) const
    {
        // The limit of 1024 counts 4-byte units, so a text is cut after 4096 bytes.
        const auto answer = reply(xcb_get_property_reply(
            m_x, xcb_get_property(m_x, 0, window, atom(property), XCB_ATOM_ANY, 0, 1024), nullptr));
        if (!answer || answer->format != 8)
            return {};
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(answer.get())),
                                 xcb_get_property_value_length(answer.get()));
    }

    // Each query is a separate round trip and the window may go between two of them, so every
    // reply is tested on its own and a missing one only blanks its part of the line.
    QString describe(xcb_window_t window) const
    {
        QString title = text(window, "_NET_WM_NAME");
        if (title.isEmpty())
            title = text(window, "WM_NAME");
        QStringList states;
        for (const std::uint32_t state : values32(window, "_NET_WM_STATE"))
            states << atomName(state).remove(QStringLiteral("_NET_WM_STATE_"));
        const auto attributes = reply(
            xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, window), nullptr));
        const auto geometry =
            reply(xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr));
        // Geometry gives a position relative to the parent, which may be the window manager's
        // frame. Translating the window's own 0,0 to the root gives its place on the screen.
        const auto origin = reply(xcb_translate_coordinates_reply(
            m_x, xcb_translate_coordinates(m_x, window, m_root, 0, 0), nullptr));
        static const char* const mapStates[] = {"unmapped", "unviewable", "viewable"};
        const QString mapState = attributes && attributes->map_state < 3
                                     ? QLatin1String(mapStates[attributes->map_state])
                                     : QStringLiteral("gone");
        // A negative number brings its own minus, so a plus is added only from 0 up: 640 by 480 at
        // 10,-5 reads 640x480+10-5.
        const QString place = geometry && origin ? QStringLiteral("%1x%2%3%4%5%6")
                                                       .arg(geometry->width)
                                                       .arg(geometry->height)
                                                       .arg(origin->dst_x < 0 ? "" : "+")
                                                       .arg(origin->dst_x)
                                                       .arg(origin->dst_y < 0 ? "" : "+")
                                                       .arg(origin->dst_y)
                                                 : QStringLiteral("?");
        // The texts go in through one arg() call, which replaces all places in a single pass, so a
        // title that contains %3 is left as it is.
        return QStringLiteral("0x%1 \"%2\" %3 %4 [%5]")
            .arg(window, 0, 16)
            .arg(title, mapState, place, states.join(u' '));
    }

private:
    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_root = 0;
};

QString describeWidget(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("none");
    return QStringLiteral("%1 \"%2\" of \"%3\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
             widget->window()->windowTitle());
}

QString evidenceFolder()
{
    QString base = qEnvironmentVariable("NAKSURI_EVIDENCE_DIR");
    // The process id keeps the folders of test programs that run at the same time apart.
    if (base.isEmpty())
        base = QDir::temp().filePath(
            QStringLiteral("naksuri-evidence-%1").arg(QCoreApplication::applicationPid()));
    QString name = QStringLiteral("%1-%2").arg(
        QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName(),
        QLatin1String(QTest::currentTestFunction()));
    // The tag is null for a test without data rows; with rows, each gets a folder of its own.
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        name += u'-' + QLatin1String(tag);
    // A whole run of other characters becomes one underscore: "cut, paste and undo" turns into
    // cut_paste_and_undo. A slash in a tag therefore cannot start a subfolder.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return QDir(base).filePath(name);
}

} // namespace

QString describeWindows()
{
    QStringList lines;
    const XReader x;
    if (x.available()) {
        lines << QStringLiteral("managed windows, bottom to top:");
        for (const std::uint32_t window : x.values32(x.root(), "_NET_CLIENT_LIST_STACKING"))
            lines << QStringLiteral("  ") + x.describe(window);
        const std::vector<std::uint32_t> active = x.values32(x.root(), "_NET_ACTIVE_WINDOW");
        // The property may be missing or hold 0 when no window is active; both read as none.
        lines << QStringLiteral("active window: ") + (active.empty() || !active.front()
                                                          ? QStringLiteral("none")
                                                          : x.describe(active.front()));
    }
    lines << QStringLiteral("the program's windows:");
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::ToolTip || window->windowType() == Qt::Desktop)
            continue;
        // internalWinId() is 0 for a widget without a native window, whereas winId() would create
        // one and so change what is being described.
        lines << QStringLiteral("  %1, %2, X window 0x%3")
                     .arg(describeWidget(window),
                          window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
                     .arg(window->internalWinId(), 0, 16);
    }
    lines << QStringLiteral("active: ") + describeWidget(QApplication::activeWindow())
          << QStringLiteral("focus: ") + describeWidget(QApplication::focusWidget())
          << QStringLiteral("modal: ") + describeWidget(QApplication::activeModalWidget());
    return lines.join(u'\n');
}

void keepFailureEvidence()
{
    if (!QTest::currentTestFailed())
        return;
    const QString folder = evidenceFolder();
    QDir().mkpath(folder);
    // Taken before the files are written, and used for both the file and the printed output, so
    // the two agree.
    const QString windows = describeWindows();
    QFile list(QDir(folder).filePath(QStringLiteral("windows.txt")));
    if (list.open(QIODevice::WriteOnly))
        list.write(windows.toUtf8() + '\n');
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("screen.png")));
    qInfo("%s\nscreenshot and window list kept in %s", qPrintable(windows), qPrintable(folder));
}
