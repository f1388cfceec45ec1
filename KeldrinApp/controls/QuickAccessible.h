#pragma once

#include <QAccessibleObject>
#include <QQuickItem>

// What each accessible interface of ours over a Qt Quick item shares: the item, its window, its
// parent on the bus (the nearest item above that has an interface, else the window) and where it
// lies on screen. A leaf unless a subclass says otherwise.
class QuickAccessible : public QAccessibleObject {
public:
    explicit QuickAccessible(QQuickItem* item) : QAccessibleObject(item) {}

    // The Accessible attached object of an item: where QML keeps its role, name and actions.
    static QObject* attachedOf(const QQuickItem* item);

    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QRect rect() const override { return globalRect(QRectF(0, 0, item()->width(), item()->height())); }

protected:
    // A rectangle in the item's own coordinates, on screen.
    QRect globalRect(const QRectF& local) const;
};
