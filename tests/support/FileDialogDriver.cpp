// SPDX-License-Identifier: MIT
#include "FileDialogDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

QLineEdit* fileNameEdit(QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void cancel(QFileDialog& dialog)
{
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (QPushButton* button = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr)
        button->click();
    else
        dialog.reject();
}

} // namespace

FileDialogDriver::FileDialogDriver(QList<QStringList> answers,
                                   std::function<void(QFileDialog&)> whileOpen)
    : m_answers(std::move(answers)), m_whileOpen(std::move(whileOpen))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start();
}

FileDialogDriver::~FileDialogDriver()
{
    m_timer.stop();
    // Never leave a dialog behind for the next test.
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
}

void FileDialogDriver::poll()
{
    if (m_busy)
        return; // a QTRY in whileOpen runs the loop, and with it this timer, again
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;

    m_busy = true;
    // Whichever way this ends, also when the dialog goes while it waits: the
    // next dialog is answered again.
    const auto done = qScopeGuard([this] { m_busy = false; });
    const QPointer<QFileDialog> guard(dialog);
    // A user types once the dialog is up and has the keyboard.
    if (!QTest::qWaitForWindowActive(dialog))
        qWarning("FileDialogDriver: the dialog never became active; typing anyway");
    if (!guard) {
        qWarning("FileDialogDriver: the dialog went before it was answered");
        return;
    }
    Seen seen;
    QLineEdit* edit = fileNameEdit(*dialog);
    seen.startText = edit ? edit->text() : QString();
    seen.directory = dialog->directory().absolutePath();
    seen.title = dialog->windowTitle();
    if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < types->count(); ++i)
            seen.fileTypes << types->itemText(i);
    }
    seen.fileMode = dialog->fileMode();
    seen.nativeDialog = !dialog->testOption(QFileDialog::DontUseNativeDialog);
    seen.modality = dialog->windowModality();
    seen.parent = dialog->parentWidget();

    if (m_whileOpen)
        m_whileOpen(*dialog);
    if (guard)
        answer(*guard, m_answers.value(m_seen.size()));
    if (guard) {
        seen.accepted = guard->result() == QDialog::Accepted;
        if (seen.accepted)
            seen.selectedFiles = guard->selectedFiles();
    }
    m_seen.append(seen);
}

void FileDialogDriver::answer(QFileDialog& dialog, const QStringList& entries)
{
    const QPointer<QFileDialog> guard(&dialog);
    for (const QString& entry : entries) {
        QLineEdit* edit = fileNameEdit(dialog);
        if (!edit || !dialog.isVisible())
            break;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // type over the offered name
        QTest::keyClicks(edit, entry);
        // The completion list would take the Return for itself. Nothing runs between closing it
        // and the key, so it cannot come back in between.
        if (QCompleter* completer = edit->completer(); completer && completer->popup()->isVisible())
            completer->popup()->hide();
        QTest::keyClick(edit, Qt::Key_Return);
        if (!guard)
            return;
    }
    if (guard && guard->isVisible())
        cancel(*guard);
}
