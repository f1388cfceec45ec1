/*
 * Ties an item to its Accessible attached object, its parent in the accessibility tree and its
 * place on screen, worked out from the live item at each call.
 */
#include "QuickAccessible.h"

#include <QAccessible>
#include <QQuickWindow>

QObject* QuickAccessible::attachedOf(const QQuickItem* item)
{
    for (QObject* child : item->children()) {
        // Compared by name because the class is private to Qt.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QWindow* QuickAccessible::window() const { return item()->window(); }

QAccessibleInterface* QuickAccessible::parent() const
{
    for (QQuickItem* up = item()->parentItem(); up; up = up->parentItem()) {
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up))
            return iface;
    }
    return item()->window() ? QAccessible::queryAccessibleInterface(item()->window()) : nullptr;
}

QRect QuickAccessible::globalRect(const QRectF& local) const
{
    const QQuickItem* it = item();
    // Scene coordinates reach the screen only through a window, so an item without one gets an
    // empty rectangle.
    if (!it->window())
        return {};
    const QRectF scene = it->mapRectToScene(local);
    return QRect(it->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}
