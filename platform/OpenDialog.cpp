// SPDX-License-Identifier: MIT
#include "OpenDialog.h"

#include "StayOnTop.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace naksuri {

namespace {

// Qt's own dialog, so it behaves the same on every desktop and can be driven
// in tests. It centres itself once it has its real size.
class CentredFileDialog : public QFileDialog
{
public:
    CentredFileDialog() : QFileDialog(nullptr) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            const QRect frame = frameGeometry();
            move(screen.x() + (screen.width() - frame.width()) / 2,
                 screen.y() + (screen.height() - frame.height()) / 3);
        });
    }
};

// Turns "Description|pattern|..." pairs into Qt's "Description (pattern)"
// name filters, keeping each description exactly as given.
QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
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

} // namespace

bool OpenDialog::execute()
{
    CentredFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(m_defaultExt);
    dialog.setNameFilters(nameFilters(m_filter));
    // The platform path limit bounds what is offered as the starting name.
    dialog.selectFile(m_fileName.left(259));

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
