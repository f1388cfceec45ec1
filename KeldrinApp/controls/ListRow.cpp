/*
 * Gives screen readers an interface for Qt Quick items that declare `spokenDescription` or
 * `spokenExpanded`. A factory registered at load time picks those items out by their properties,
 * and the interface answers each query from the item's current properties, its Accessible attached
 * object and a fresh walk of its child items. It keeps no copy of names, states or children, so
 * changes need no syncing. The ListRow functions build texts to be spoken and send the one event
 * that reports a disclosure's change.
 */
#include "ListRow.h"

#include "QuickAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Qt Quick still counts an item at zero opacity as visible, so opacity is tested as well.
bool shown(const QQuickItem* item)
{
    return item->isVisible() && !qFuzzyIsNull(item->opacity());
}

// The accessible items below `item`, as Qt Quick finds them: the nearest ones with Accessible
// properties that are not ignored, looking through those without.
void accessibleBelow(const QQuickItem* item, QList<QQuickItem*>& found)
{
    for (QQuickItem* child : item->childItems()) {
        if (!shown(child))
            continue;
        const QObject* attached = QuickAccessible::attachedOf(child);
        // Skips the item's whole subtree too: nothing below an ignored item is reached.
        if (attached && attached->property("ignored").toBool())
            continue;
        if (attached)
            found << child;
        else
            accessibleBelow(child, found);
    }
}

class ListRowInterface : public QuickAccessible, public QAccessibleActionInterface {
public:
    explicit ListRowInterface(QQuickItem* item) : QuickAccessible(item) {}

    // Walked again on each call, so an index holds only while the items below stay the same.
    QList<QQuickItem*> children() const
    {
        QList<QQuickItem*> found;
        accessibleBelow(item(), found);
        return found;
    }
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QQuickItem*> items = children();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An object that is not a Qt Quick item casts to null, which the list never holds, so the
        // answer is -1.
        return child ? int(children().indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QQuickItem* child : children()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(child);
            if (iface && iface->rect().contains(x, y))
                return iface;
        }
        return nullptr;
    }
    QAccessible::Role role() const override
    {
        const QObject* attached = QuickAccessible::attachedOf(item());
        const auto role = attached ? attached->property("role").value<QAccessible::Role>() : QAccessible::NoRole;
        // A role given in QML wins, which is how a disclosure avoids being read as a list item.
        return role != QAccessible::NoRole ? role : QAccessible::ListItem;
    }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            // Having the property decides, not its content: an empty `spokenName` is returned as
            // it is, without falling back to the Accessible name.
            if (item()->metaObject()->indexOfProperty("spokenName") >= 0)
                return item()->property("spokenName").toString();
            const QObject* attached = QuickAccessible::attachedOf(item());
            return attached ? attached->property("name").toString() : QString();
        }
        case QAccessible::Description:
            return item()->property("spokenDescription").toString();
        default:
            return {};
        }
    }
    QAccessible::State state() const override
    {
        const QQuickItem* it = item();
        QAccessible::State state;
        state.invisible = !it->window() || !it->window()->isVisible() || !shown(it) || it->width() <= 0
                          || it->height() <= 0;
        state.focusable = true;
        state.focused = it->hasActiveFocus();
        state.selectable = true;
        // Selection follows the keyboard: the row with active focus is also the selected one.
        state.selected = it->hasActiveFocus();
        state.disabled = !it->isEnabled();
        if (it->metaObject()->indexOfProperty("spokenExpanded") >= 0) {
            // A disclosure is not something to select, so both flags set above are taken back;
            // expanded and collapsed are always opposites.
            state.selectable = state.selected = false;
            state.expandable = true;
            state.expanded = it->property("spokenExpanded").toBool();
            state.collapsed = !state.expanded;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: the action interface is a second base
        // class, at its own address within the object.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleObject::interface_cast(type);
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            // Called by name through the meta-object, as the attached object is known here only as
            // a QObject. Without one, a press does nothing.
            if (QObject* attached = QuickAccessible::attachedOf(item()))
                QMetaObject::invokeMethod(attached, "pressAction");
        } else if (name == setFocusAction()) {
            item()->forceActiveFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Null leaves the object to other factories. The class name goes unused because the declared
// properties decide; `spokenName` alone is not enough.
QAccessibleInterface* listRowFactory(const QString&, QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    const QMetaObject* meta = item->metaObject();
    if (meta->indexOfProperty("spokenDescription") < 0 && meta->indexOfProperty("spokenExpanded") < 0)
        return nullptr;
    return new ListRowInterface(item);
}

void installListRowFactory() { QAccessible::installFactory(listRowFactory); }
// Runs during static initialisation, so no other code has to call it.
Q_CONSTRUCTOR_FUNCTION(installListRowFactory)

}  // namespace

QString ListRow::position(int index, int count)
{
    return QStringLiteral("第 %1 个，共 %2 个").arg(index + 1).arg(count);
}

void ListRow::expandedChanged(QQuickItem* item)
{
    if (!item)
        return;
    // In a state change event the flags mark which states changed, not their new values. Both are
    // set whichever way the disclosure went; the new value comes from state().
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

QString ListRow::digits(const QString& code)
{
    // Existing spaces are dropped before joining, so "710 234" gives six parts and single gaps; an
    // empty code gives an empty string.
    QStringList parts;
    for (const QChar c : code) {
        if (!c.isSpace())
            parts << QString(c);
    }
    return parts.join(QLatin1Char(' '));
}
