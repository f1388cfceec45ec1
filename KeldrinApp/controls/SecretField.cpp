/*
 * Hands screen readers an accessibility interface for text inputs that shows a masked field as
 * bullets. A factory registered at load time creates one SecretFieldInterface per QQuickTextInput.
 * Each query reads the item's current properties, and whatever text it returns comes from
 * SecretField::shownText, so the masking rule sits in one place. The offset queries cut that shown
 * text into units with unitAt, while caret, selection and focus requests go straight to the item.
 */
#include "SecretField.h"

#include "QuickAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBoundaryFinder>

#include <utility>

namespace {

// QQuickTextInput's echo modes, in the order of its enum.
enum EchoMode { normalEcho, noEcho, passwordEcho, passwordEchoOnEdit };

// The span of the text unit of `type` around `offset`, in `text`.
std::pair<int, int> unitAt(const QString& text, int offset, QAccessible::TextBoundaryType type, bool masked)
{
    // An offset outside the text gives an empty span at its end, so callers may pass the end of
    // the last unit and get an empty string back.
    const int length = int(text.size());
    if (offset < 0 || offset >= length)
        return {length, length};
    QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
    switch (type) {
    case QAccessible::CharBoundary:
        break;
    case QAccessible::WordBoundary:
        finderType = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        finderType = QTextBoundaryFinder::Sentence;
        break;
    default:
        return {0, length};  // one line, one paragraph
    }
    // A row of bullets is one word: where words end would tell where spaces are.
    if (masked && finderType != QTextBoundaryFinder::Grapheme)
        return {0, length};
    // In "ab cd" by words, offset 4 is inside a word: the finder steps back to 3 and, set to 4
    // again, forward to 5, giving {3, 5}. An offset already on a boundary starts its own unit. The
    // position is set twice because stepping back moves the finder.
    QTextBoundaryFinder finder(finderType, text);
    finder.setPosition(offset);
    const int start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
    finder.setPosition(offset);
    const int end = int(finder.toNextBoundary());
    // The finder answers -1 when there is no further boundary, which becomes the start or the end
    // of the text here.
    return {qMax(0, start), end < 0 ? length : end};
}

class SecretFieldInterface : public QuickAccessible,
                             public QAccessibleTextInterface,
                             public QAccessibleActionInterface {
public:
    explicit SecretFieldInterface(QQuickItem* item) : QuickAccessible(item) {}

    // A masked field is a password text on the bus by its state.
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            QObject* attached = QuickAccessible::attachedOf(item());
            // Qt's attached object hides the name of a field it marks as a password, and marks
            // every masked field once a screen reader runs. Here the state is this interface's
            // own, and the name never holds the text.
            if (attached && attached->property("passwordEdit").toBool())
                attached->setProperty("passwordEdit", false);
            const QString name = attached ? attached->property("name").toString() : QString();
            // A field without an accessible name is read by its placeholder.
            return name.isEmpty() ? item()->property("placeholderText").toString() : name;
        }
        case QAccessible::Description:
            if (const QObject* attached = QuickAccessible::attachedOf(item()))
                return attached->property("description").toString();
            return {};
        case QAccessible::Value:
            return SecretField::shownText(item());
        default:
            return {};
        }
    }
    QAccessible::State state() const override
    {
        const QQuickItem* it = item();
        QAccessible::State state;
        // An item that is fully transparent or has no area counts as invisible too, even while its
        // visible property is true.
        state.invisible = !it->window() || !it->window()->isVisible() || !it->isVisible()
                          || qFuzzyIsNull(it->opacity()) || it->width() <= 0 || it->height() <= 0;
        state.focusable = true;
        state.focused = it->hasActiveFocus();
        state.disabled = !it->isEnabled();
        state.readOnly = it->property("readOnly").toBool();
        state.editable = !state.readOnly;
        state.selectableText = true;
        state.passwordEdit = SecretField::masked(it);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: each base class sits at its own address within the object, and a void
        // pointer can't be adjusted afterwards by the caller.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // Text: what the field shows a screen reader, with the real caret and selection.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // There is at most one selection, index 0. Any other index, or an empty selection, reports
        // 0 and 0.
        const int from = item()->property("selectionStart").toInt();
        const int to = item()->property("selectionEnd").toInt();
        if (index == 0 && from != to) {
            *start = from;
            *end = to;
        }
    }
    int selectionCount() const override
    {
        return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
    }
    // A text input holds a single selection, so adding one replaces the one before.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { QMetaObject::invokeMethod(item(), "deselect"); }
    void setSelection(int, int start, int end) override
    {
        QMetaObject::invokeMethod(item(), "select", Q_ARG(int, start), Q_ARG(int, end));
    }
    int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override { item()->setProperty("cursorPosition", position); }
    QString text(int start, int end) const override
    {
        const QString shown = SecretField::shownText(item());
        // Out-of-range spans are clamped, not refused, and a negative end means the end of the
        // text. With five characters, (3, 99) gives the last two and (4, 2) gives an empty string.
        start = qBound(0, start, int(shown.size()));
        end = end < 0 ? int(shown.size()) : qBound(start, end, int(shown.size()));
        return shown.mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const QString shown = SecretField::shownText(item());
        const int length = int(shown.size());
        // Finds where the unit at the offset starts; the unit before it is the one holding the
        // character just left of that. In "ab cd" by words, offset 4 has its unit starting at 3,
        // so the answer is the space at {2, 3}. An offset at or past the end counts from the end.
        const int here = offset >= length ? length : unitAt(shown, qMax(0, offset), type, masked()).first;
        if (here <= 0 || wholeText(type)) {
            *start = *end = wholeText(type) ? 0 : here;
            return {};
        }
        return unit(shown, here - 1, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        const QString shown = SecretField::shownText(item());
        const int length = int(shown.size());
        // Nothing follows a unit that spans the whole text, nor an offset at the end.
        if (wholeText(type) || offset >= length) {
            *start = *end = length;
            return {};
        }
        // The end of the current unit is the start of the next. After the last unit that is the
        // text's length, for which unitAt gives an empty span.
        return unit(shown, unitAt(shown, qMax(0, offset), type, masked()).second, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return unit(SecretField::shownText(item()), offset, type, start, end);
    }
    int characterCount() const override { return int(SecretField::shownText(item()).size()); }
    QRect characterRect(int offset) const override
    {
        // positionToRectangle gives the caret's rectangle, not the character's, so the box is
        // widened to where the next caret would stand. If that lies further left, the caret's own
        // width stays.
        QRectF box;
        QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, box), Q_ARG(int, offset));
        QRectF next;
        QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, next), Q_ARG(int, offset + 1));
        box.setRight(qMax(box.right(), next.left()));
        return globalRect(box);
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // Tries the characters from the first on and returns the first hit, or -1 when the point
        // is on none.
        const int count = characterCount();
        for (int offset = 0; offset < count; ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        // No attributes are reported, and the whole text counts as one run.
        return {};
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (name == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Relies on the order of Qt's enum, where paragraph, line and no boundary come after
    // character, word and sentence. It has to name the same types that unitAt answers with the
    // whole text.
    static bool wholeText(QAccessible::TextBoundaryType type) { return type >= QAccessible::ParagraphBoundary; }
    bool masked() const { return SecretField::masked(item()); }
    QString unit(const QString& shown, int offset, QAccessible::TextBoundaryType type, int* start, int* end) const
    {
        const auto [from, to] = unitAt(shown, offset, type, masked());
        *start = from;
        *end = to;
        return shown.mid(from, to - from);
    }
};

QAccessibleInterface* secretFieldFactory(const QString& className, QObject* object)
{
    // Qt asks with the object's class name and then those of its base classes, so this exact
    // comparison also catches types derived from QQuickTextInput. A null answer lets Qt go on
    // looking.
    if (className != QLatin1String("QQuickTextInput"))
        return nullptr;
    // Every text input, not only those masked now: an interface lives as long as its item, and
    // a field's echo mode can be set after the first screen reader asked for it.
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    // The attached Accessible object is asked at each call: it may not exist yet when the
    // first screen reader event creates the interface.
    const QObject* attached = QuickAccessible::attachedOf(item);
    if (attached && attached->property("ignored").toBool())
        return nullptr;
    return new SecretFieldInterface(item);
}

void installSecretFieldFactory() { QAccessible::installFactory(secretFieldFactory); }
// Registers the factory as the program loads, with no call needed from elsewhere.
Q_CONSTRUCTOR_FUNCTION(installSecretFieldFactory)

}  // namespace

bool SecretField::masked(const QQuickItem* field)
{
    // A null field, or an item without an echoMode property, counts as not masked.
    return field && field->property("echoMode").toInt() != normalEcho;
}

QString SecretField::shownText(const QQuickItem* field)
{
    if (!field)
        return {};
    const int mode = field->property("echoMode").toInt();
    // With no echo even the length is withheld; the other masked modes give one bullet for each
    // unit of the length, so that caret and selection offsets still fit the shown text. The text
    // property is read in normal echo only.
    if (mode == noEcho)
        return {};
    const int length = field->property("length").toInt();
    return mode == normalEcho ? field->property("text").toString() : QString(length, bullet);
}
