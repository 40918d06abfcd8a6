// SPDX-License-Identifier: MIT
#include "WindowAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace naksuri {

namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    // Only our own window classes; Qt's dialogs and boxes keep their roles.
    if (!object || !object->isWidgetType() || !className.startsWith(QLatin1String("naksuri::")))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

} // namespace

void installWindowAccessibility()
{
    QAccessible::installFactory(&windowInterface);
}

} // namespace naksuri
