// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace naksuri {

// Who made the program, as the windows' hints and the about window show it.
inline QString copyrightNotice()
{
    return QStringLiteral("Copyright \u00a9 2026 Naksurin tekij\u00e4t");
}
inline QString makerContact()
{
    return QStringLiteral("naksuri@example.org");
}

} // namespace naksuri
