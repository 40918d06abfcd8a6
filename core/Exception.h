// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

namespace naksuri {

// Base of every failure that an event handler may raise. The dispatch point
// that runs handlers catches it and shows message() in the error box.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}

    const std::string& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace naksuri
