// SPDX-License-Identifier: MIT
#include "OpenDialog.h"

#include "StayOnTop.h"
#include "WindowFrame.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <malloc.h>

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
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            return QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                          screen.y() + (screen.height() - outer.height()) / 3);
        });
    }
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
    // The dialog's icons and buffers are needed once per choice; hand them back
    // afterwards rather than keep them for the rest of a long-running timer.
    const auto release = qScopeGuard([] {
        QPixmapCache::clear();
        malloc_trim(0);
    });
    keepNothingBetweenRuns();
    SoundFileDialog dialog;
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
