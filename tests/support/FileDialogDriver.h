// SPDX-License-Identifier: MIT
#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the file dialogs that the code under test opens, as a user would, and keeps what each
// showed. Create it right before the call that blocks in the dialog's exec(); it polls
// QApplication::activeModalWidget() from a timer that the dialog's own loop keeps running.
//
// Each answer is what the user types into the file-name field of one dialog, entry after entry,
// each followed by Return. A dialog still open after its last entry (an empty answer, a folder
// that was entered, a pattern) is cancelled with its Cancel button. Dialogs beyond the answers
// given are cancelled too. Message boxes are left alone, for ModalBox.
//
//     FileDialogDriver dialogs({{dir + "/tone"}});
//     window.WavFile->click(); // returns once the helper has pressed Return
//     QCOMPARE(dialogs.at(0).startText, QStringLiteral("*.wav"));
//
// whileOpen runs with each dialog shown, before typing, to look at it and at the rest of the
// program meanwhile; QTRY_* may be used in it. Every dialog ends answered or cancelled, so a
// failing test never hangs in exec().
class FileDialogDriver
{
public:
    struct Seen
    {
        QString startText; // the file-name field as the dialog opened
        QString directory;
        QString title;
        QStringList fileTypes; // the type list's entries as shown
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        bool nativeDialog = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* parent = nullptr;
        bool accepted = false;
        QStringList selectedFiles; // when accepted
    };

    explicit FileDialogDriver(QList<QStringList> answers,
                              std::function<void(QFileDialog&)> whileOpen = {});
    ~FileDialogDriver();
    FileDialogDriver(const FileDialogDriver&) = delete;
    FileDialogDriver& operator=(const FileDialogDriver&) = delete;

    int count() const { return int(m_seen.size()); }
    // Whether it is answering a dialog now (waiting for it to take the keyboard, say).
    bool busy() const { return m_busy; }
    const Seen& at(int index) const { return m_seen.at(index); }

private:
    void poll();
    void answer(QFileDialog& dialog, const QStringList& entries);

    QList<QStringList> m_answers;
    std::function<void(QFileDialog&)> m_whileOpen;
    QTimer m_timer;
    QList<Seen> m_seen;
    bool m_busy = false;
};
