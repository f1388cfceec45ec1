#include "ScreenReader.h"

#include "QuickAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QTimer>

namespace {

// A button or a progress bar as a screen reader sees it, with what Qt Quick leaves out in this
// version: that a button is disabled, whether a check box is checked, and the value of a
// progress bar, read when asked.
// Everything else is what the item's Accessible properties say.
class ItemAccessible : public QuickAccessible, public QAccessibleActionInterface, public QAccessibleValueInterface {
public:
    ItemAccessible(QQuickItem* item, QObject* attached) : QuickAccessible(item), m_attached(attached) {}

    QAccessible::Role role() const override
    {
        // Controls keep their role to themselves; the QML one wins where it is given.
        auto role = m_attached->property("role").value<QAccessible::Role>();
        if (role == QAccessible::NoRole) {
            if (object()->inherits("QQuickProgressBar"))
                return QAccessible::ProgressBar;
            role = object()->inherits("QQuickMenuItem") ? QAccessible::MenuItem : QAccessible::Button;
        }
        // Once a screen reader runs, a control takes back its own role (a switch's is a plain
        // button), and this Qt has no toggle button: something that is on or off reads as a check box.
        if (role == QAccessible::Button && object()->property("checkable").toBool())
            return QAccessible::CheckBox;
        return role;
    }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            const QString name = m_attached->property("name").toString();
            return name.isEmpty() ? item()->property("text").toString() : name;
        }
        case QAccessible::Description:
            return m_attached->property("description").toString();
        default:
            return {};
        }
    }
    QAccessible::State state() const override
    {
        const QQuickItem* it = item();
        QAccessible::State state;
        state.invisible = !it->window() || !it->window()->isVisible() || !it->isVisible()
                          || qFuzzyIsNull(it->opacity()) || it->width() <= 0 || it->height() <= 0;
        state.focusable = it->activeFocusOnTab();
        state.focused = it->hasActiveFocus();
        state.disabled = !it->isEnabled();
        state.pressed = it->property("down").toBool();
        state.checkable = it->property("checkable").toBool();
        state.checked = state.checkable && it->property("checked").toBool();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as void*, so each base must be cast to explicitly: with several bases
        // their addresses within the object differ.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleObject::interface_cast(type);
    }
    QVariant currentValue() const override { return item()->property("value"); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return item()->property("to"); }
    QVariant minimumValue() const override { return item()->property("from"); }
    QVariant minimumStepSize() const override { return 1; }
    QStringList actionNames() const override
    {
        return role() == QAccessible::ProgressBar ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString& name) override
    {
        // Called by name, as the attached type is private; this runs the item's onPressAction
        // handler in QML.
        if (name == pressAction())
            QMetaObject::invokeMethod(m_attached, "pressAction");
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QObject* m_attached;
};

QAccessibleInterface* itemFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QQuickAbstractButton") && className != QLatin1String("QQuickProgressBar"))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    QObject* attached = item ? QuickAccessible::attachedOf(item) : nullptr;
    if (!attached || attached->property("ignored").toBool())
        return nullptr;
    // Tell screen readers when it turns on or off.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
    return new ItemAccessible(item, attached);
}

void installItemFactory() { QAccessible::installFactory(itemFactory); }
Q_CONSTRUCTOR_FUNCTION(installItemFactory)

// One message as a screen reader meets it: a notification that shows, which screen readers
// speak wherever the focus is. Each message is a node of its own, so that one told while the
// screen reader still reads the one before keeps its own text.
class NoticeAccessible : public QAccessibleObject {
public:
    NoticeAccessible(QObject* notice, QWindow* window, const QString& text)
        : QAccessibleObject(notice), m_window(window), m_text(text)
    {
    }
    QWindow* window() const override { return m_window; }
    QAccessibleInterface* parent() const override
    {
        return m_window ? QAccessible::queryAccessibleInterface(m_window) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? m_text : QString(); }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<QWindow> m_window;
    QString m_text;
};

// Long enough for a screen reader on a busy machine to ask for the text.
constexpr int noticeLifetimeMs = 60'000;
// A notice read out twice within this time is one change seen twice (it showed and its text was
// set), not two.
constexpr qint64 repeatMs = 500;

QString spokenName(const QQuickItem* item)
{
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QQuickItem*>(item)))
        return iface->text(QAccessible::Name);
    return {};
}

}  // namespace

void ScreenReader::announce(QQuickItem* item)
{
    if (!item || !item->isVisible())
        return;
    // Read once the bindings that follow the change have run: the name follows the text.
    QMetaObject::invokeMethod(
        this,
        [this, item = QPointer<QQuickItem>(item)] {
            // A notice that took the keyboard is read out as the focus lands on it.
            if (!item || !item->isVisible() || item->hasActiveFocus())
                return;
            const QString text = spokenName(item);
            if (item == m_lastItem && text == m_lastText && m_lastTold.isValid() && m_lastTold.elapsed() < repeatMs)
                return;
            m_lastItem = item;
            m_lastText = text;
            m_lastTold.start();
            emit announced(item);
            tell(text, item->window());
        },
        Qt::QueuedConnection);
}

void ScreenReader::say(const QString& text)
{
    tell(text, QGuiApplication::focusWindow());
}

void ScreenReader::tell(const QString& text, QWindow* window)
{
    if (text.isEmpty())
        return;
    emit said(text);
    if (!window) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        if (windows.isEmpty())
            return;
        window = windows.first();
    }
    if (!QAccessible::isActive())
        return;
    auto* notice = new QObject(this);
    QTimer::singleShot(noticeLifetimeMs, notice, [notice] { delete notice; });
    auto* iface = new NoticeAccessible(notice, window, text);
    QAccessible::registerAccessibleInterface(iface);
    QAccessibleEvent shown(iface, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void ScreenReader::keepInOrder(const QList<QQuickItem*>& items)
{
    QQuickItem* previous = nullptr;
    for (QQuickItem* item : items) {
        if (!item)
            continue;
        // Stacking each item right after the one before it yields the whole order. With children
        // A, B, C and items C, A, B, moving A gives B, C, A, and moving B gives C, A, B.
        // stackAfter() needs siblings, so an item with another parent stays put and becomes the
        // new reference.
        if (previous && item->parentItem() == previous->parentItem())
            item->stackAfter(previous);
        previous = item;
    }
}
