#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A text input as a screen reader sees it: named, with its caret and selection, and its text
// unless the field is masked; a masked field shows one bullet a character, as GTK's do.
// Every TextInput and TextField gets this interface by itself (Qt's own hands the typed text
// of a password field to the bus).
class SecretField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr QChar bullet = QChar(0x25CF);

    // Whether a screen reader gets bullets instead of the field's text.
    Q_INVOKABLE static bool masked(const QQuickItem* field);
    // What a screen reader reads as the field's text.
    static QString shownText(const QQuickItem* field);
};
