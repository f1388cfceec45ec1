#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Line breaking for wrapped Chinese texts.
class TextWrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Binds the last `count` characters of the text together, so that a wrapped text never
    // ends on a line of one character and its closing punctuation.
    Q_INVOKABLE static QString keepTail(const QString& text, int count = 5);
};
