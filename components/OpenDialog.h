// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace naksuri {

// The open-file dialog for the alarm sound. It remembers the last accepted
// name between uses and offers it next time; one file at a time, and neither
// the file nor its folder has to exist.
class OpenDialog
{
public:
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    void setDefaultExt(const QString& ext) { m_defaultExt = ext; }
    // "Description|pattern" pairs separated by "|".
    void setFilter(const QString& filter) { m_filter = filter; }

    // Runs the dialog modally, centred across and a third of the way down the
    // screen. True when a file was accepted; fileName() then holds its full name.
    bool execute();

private:
    QString m_fileName;
    QString m_defaultExt;
    QString m_filter;
};

} // namespace naksuri
