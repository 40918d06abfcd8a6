// SPDX-License-Identifier: MIT
#pragma once

#include "Exception.h"

#include <QString>

namespace naksuri {

// A failure of the sound device, carrying the device's own error text.
class EMCIDeviceError : public Exception
{
public:
    using Exception::Exception;
};

// Raises the device error that text describes.
[[noreturn]] inline void raiseDeviceError(const QString& text)
{
    throw EMCIDeviceError(text.toStdString());
}

// Runs step and returns the text of the device error it raised, empty when it
// raised none: errors cross the sound libraries' boundaries as texts.
template <typename Step> QString deviceErrorText(Step&& step)
{
    try {
        step();
    } catch (const EMCIDeviceError& error) {
        return QString::fromStdString(error.message());
    }
    return {};
}

} // namespace naksuri
