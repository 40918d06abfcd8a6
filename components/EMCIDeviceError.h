// SPDX-License-Identifier: MIT
#pragma once

#include "core/Exception.h"

namespace naksuri {

// A failure of the sound device, carrying the device's own error text.
class EMCIDeviceError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace naksuri
