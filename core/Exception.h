// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace naksuri {

// Base of every failure that an event handler may raise. The one place that
// runs handlers catches it, shows message() in the error box and, once the box
// is closed, runs afterBox(): the error carries its own next step, so a step
// armed for one error can never run after another error's box.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message, std::function<void()> afterBox = {})
        : m_message(std::move(message)), m_afterBox(std::move(afterBox))
    {}

    const std::string& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::function<void()>& afterBox() const noexcept { return m_afterBox; }

private:
    std::string m_message;
    std::function<void()> m_afterBox;
};

} // namespace naksuri
