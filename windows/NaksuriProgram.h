// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QApplication;

namespace naksuri {

class NaksuriWindows;

// The running program as main() starts it: the application-wide settings the
// windows rely on (title, icon, hint and caret timings, what screen readers
// are told), then the three windows in start-up order with the main one shown
// and active. It is all main() sees of the program.
class NaksuriProgram
{
public:
    explicit NaksuriProgram(QApplication& app);
    ~NaksuriProgram();
    NaksuriProgram(const NaksuriProgram&) = delete;
    NaksuriProgram& operator=(const NaksuriProgram&) = delete;

private:
    std::unique_ptr<NaksuriWindows> m_windows;
};

} // namespace naksuri
