// SPDX-License-Identifier: MIT
#include "OpenDialog.h"

#include "desktop/StayOnTop.h"
#include "desktop/WindowFrame.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <malloc.h>
#include <map>
#include <set>

namespace naksuri {

namespace {

bool isPattern(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// Qt's own dialog, so it behaves the same on every desktop and can be driven in tests. It has no
// parent: it belongs to the application, not to the main window.
class SoundFileDialog : public QFileDialog
{
public:
    SoundFileDialog() : QFileDialog(nullptr) {}

    QLineEdit* fileNameEdit() const
    {
        return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }

    void accept() override
    {
        // A name with wildcards lists the matching files instead of choosing a file of that
        // name, so Return on the starting "*.wav" does not end in a "file not found" box.
        const QLineEdit* edit = fileNameEdit();
        auto* model = findChild<QFileSystemModel*>();
        if (edit && model && isPattern(edit->text())) {
            model->setNameFilters(
                edit->text().split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts));
            return;
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        // Across the middle and a third of the way down, by the outer frame;
        // never clamped. Only the place changes, not the size or the stacking.
        placeByOuterFrame(*this, [](QSize outer) {
            const QRect screen = nativeScreenGeometry();
            return QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                          screen.y() + (screen.height() - outer.height()) / 3);
        });
    }
};

// The style's standard icons, made once and kept for the program's life. Qt's file dialog asks
// the style for new ones each time it is made: new pixmaps, whose drawn sizes Qt's pixmap cache
// files under names made from each pixmap's own serial number. Clearing the cache after the
// dialog drops the pixmaps but, in Qt 6.4, not those names, so every opening left a few KiB of
// names behind for good; the same icons give the same names again.
// They go with the application object, before the program's statics, as pixmaps must.
class KeptIcons : public QObject
{
public:
    using QObject::QObject;
    std::map<QStyle::StandardPixmap, QIcon> icons;
    std::map<std::pair<int, int>, QIcon> blanks;
};

KeptIcons& keptIcons()
{
    static QPointer<KeptIcons> kept;
    if (!kept)
        kept = new KeptIcons(QCoreApplication::instance());
    return *kept;
}

// Kept only at the sizes the dialog draws: a style's icon also holds pictures up to 128 pixels,
// which the dialog never shows and which would be kept for the program's life, near a MiB in all.
QIcon keptStandardIcon(QStyle::StandardPixmap which)
{
    QIcon& icon = keptIcons().icons[which];
    if (icon.isNull()) {
        const QIcon full = QApplication::style()->standardIcon(which);
        const qreal ratio = qApp->devicePixelRatio();
        std::set<int> sides;
        for (const int side : {16, 24, 32}) {
            sides.insert(side);
            sides.insert(qRound(side * ratio));
        }
        for (const int side : sides)
            icon.addPixmap(full.pixmap(QSize(side, side), 1.0));
    }
    return icon;
}

// A transparent picture of a size, kept likewise.
QIcon keptBlank(QSize size)
{
    QIcon& icon = keptIcons().blanks[{size.width(), size.height()}];
    if (icon.isNull()) {
        QPixmap blank(size);
        blank.fill(Qt::transparent);
        icon = QIcon(blank);
    }
    return icon;
}

// The dialog's own tool buttons and its Open and Cancel buttons get the kept icons.
void useKeptIcons(QFileDialog& dialog)
{
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        for (const auto& [which, icon] :
             {std::pair(QDialogButtonBox::Open, QStyle::SP_DialogOpenButton),
              std::pair(QDialogButtonBox::Cancel, QStyle::SP_DialogCancelButton)}) {
            QPushButton* button = box->button(which);
            if (button && !button->icon().isNull())
                button->setIcon(keptStandardIcon(icon));
        }
    }
    const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {
        {"backButton", QStyle::SP_ArrowBack},
        {"forwardButton", QStyle::SP_ArrowForward},
        {"toParentButton", QStyle::SP_FileDialogToParent},
        {"newFolderButton", QStyle::SP_FileDialogNewFolder},
        {"listModeButton", QStyle::SP_FileDialogListView},
        {"detailModeButton", QStyle::SP_FileDialogDetailedView},
    };
    for (const auto& [name, which] : buttons) {
        if (auto* button = dialog.findChild<QToolButton*>(QLatin1String(name)))
            button->setIcon(keptStandardIcon(which));
    }
}

// The file list as Qt's model gives it, but for one thing: the model gives its first column's
// header a new blank picture each time the header is drawn (to line its title up with the names
// beside their icons), and so the pixmap cache a new name to keep. The header gets one kept blank.
class KeptHeaderPicture : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DecorationRole)
            return QIdentityProxyModel::headerData(section, orientation, role);
        const QVariant picture = QIdentityProxyModel::headerData(section, orientation, role);
        if (picture.isNull())
            return picture;
        return QVariant::fromValue(keptBlank(picture.value<QImage>().size()));
    }
};

// Icons by kind only: drive, folder, home, link and file, the style's like those of Qt's own
// provider when the icon theme has no better. Qt's provider looks up each file's MIME type first,
// for an icon by type and a description for the type column, which loads the MIME database and
// leaves half a MiB behind after the dialog. The list holds only folders and sound files, so icons
// by type would tell the user nothing more. One provider serves every opening, with the kept
// icons.
class IconsByKind : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer:
            return keptStandardIcon(QStyle::SP_ComputerIcon);
        case Desktop:
            return keptStandardIcon(QStyle::SP_DesktopIcon);
        case Trashcan:
            return keptStandardIcon(QStyle::SP_TrashIcon);
        case Network:
            return keptStandardIcon(QStyle::SP_DriveNetIcon);
        case Drive:
            return keptStandardIcon(QStyle::SP_DriveHDIcon);
        case Folder:
            return keptStandardIcon(QStyle::SP_DirIcon);
        case File:
            return keptStandardIcon(QStyle::SP_FileIcon);
        }
        return {};
    }

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir()) {
            if (info.isSymLink())
                return keptStandardIcon(QStyle::SP_DirLinkIcon);
            return info.absoluteFilePath() == m_home ? keptStandardIcon(QStyle::SP_DirHomeIcon)
                                                     : icon(Folder);
        }
        if (info.isFile())
            return info.isSymLink() ? keptStandardIcon(QStyle::SP_FileLinkIcon) : icon(File);
        return {};
    }

    // A file's type is named by its suffix rather than by its MIME type's description.
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QAbstractFileIconProvider::type(info);
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File")
                                : suffix.toUpper() + QStringLiteral(" File");
    }

private:
    const QString m_home = QDir::homePath();
};

// Qt's file dialog reads its history, last folder and view from the user's settings
// (QtProject.conf) when it is made, and writes them back whenever one is destroyed. This program
// keeps nothing between runs, so Qt's settings are pointed at /dev/null, which is no folder:
// nothing is found there, and a write gives up before it creates any file or folder. The program
// has no settings of its own that this could take away.
void keepNothingBetweenRuns()
{
    static const bool done = [] {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
        return true;
    }();
    Q_UNUSED(done)
}

// Turns "Description|pattern|..." pairs into Qt's "Description (pattern)" name filters.
QStringList nameFilters(const QStringList& parts)
{
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString bracketed = QLatin1Char('(') + pattern + QLatin1Char(')');
        result << (description.contains(bracketed) ? description
                                                   : description + QLatin1Char(' ') + bracketed);
    }
    return result;
}

// Qt squeezes runs of blanks out of the filters it lists; show each description as written.
void showDescriptions(QFileDialog& dialog, const QStringList& parts)
{
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!types)
        return;
    for (qsizetype i = 0; 2 * i + 1 < parts.size() && i < types->count(); ++i)
        types->setItemText(int(i), parts[2 * i]);
}

} // namespace

bool OpenDialog::execute()
{
    // The pixmaps drawn for the dialog, its fonts and buffers are needed once per choice; hand them
    // back afterwards rather than keep them for the rest of a long-running timer. Its fonts are the
    // application's default and, for sizing its list's header, the same in bold: Qt keeps every
    // font it has loaded in a cache that only trims itself beyond 4 MiB, and these hold close to
    // 1 MiB with their glyphs, shaping tables and mapped font files. QFont::cleanup() empties that
    // cache; the main window's fonts are simply looked up again when it next draws.
    const auto release = qScopeGuard([] {
        QPixmapCache::clear();
        QFont::cleanup();
        malloc_trim(0);
    });
    keepNothingBetweenRuns();
    static IconsByKind icons; // outlives every dialog, which only borrows it
    SoundFileDialog dialog;
    dialog.setIconProvider(&icons);
    dialog.setProxyModel(new KeptHeaderPicture(&dialog));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultExt);
    const QStringList filterParts = m_filter.split(QLatin1Char('|'));
    dialog.setNameFilters(nameFilters(filterParts));
    showDescriptions(dialog, filterParts);

    // The name field starts with the last accepted name exactly as it was, full path included,
    // even when its folder is gone; the listing opens in that folder when it exists. Names are
    // not cut to a length: Linux paths may be longer than 260 characters, and a name the dialog
    // accepted must come back whole.
    const QString& offered = m_fileName;
    const QFileInfo offeredInfo(offered);
    if (offeredInfo.isAbsolute() && offeredInfo.dir().exists())
        dialog.setDirectory(offeredInfo.absolutePath());
    if (QLineEdit* edit = dialog.fileNameEdit())
        edit->setText(offered);
    else
        dialog.selectFile(offered);

    useKeptIcons(dialog); // once the buttons are made, by the accept mode
    const StayOnTopLowered lowered;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen.first();
    return true;
}

} // namespace naksuri
