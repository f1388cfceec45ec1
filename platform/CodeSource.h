#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform {

// One account as the desktop's search shows it: never its key, only the code of this moment.
struct CodeMatch {
    QString id;           // stable for the account, unique among the results
    QString title;        // the name its row shows
    QString code;         // the current code, plain digits; empty when it has none
    QString description;  // the code as the row groups it, and the seconds it has left
};

// What the bus interfaces ask of the application. Every answer while locked is empty and every
// request is refused, so nothing leaves and nothing changes until the owner has unlocked.
class CodeSource {
public:
    CodeSource() = default;
    CodeSource(const CodeSource&) = delete;
    CodeSource& operator=(const CodeSource&) = delete;
    virtual ~CodeSource() = default;

    virtual bool locked() const = 0;
    // The accounts the window's search finds for every one of `terms`, in display order.
    virtual QList<CodeMatch> find(const QStringList& terms) const = 0;
    // Copies the current code of the account with this id as a click on its row does; false
    // when locked, when there is no such account, or when it has no code.
    virtual bool copy(const QString& id) = 0;
    // Brings up the window (the lock screen while locked); the terms go into its search field
    // only while unlocked. `startupToken` lets the window manager hand it the focus.
    virtual void show(const QStringList& terms, const QString& startupToken) = 0;
};

}  // namespace Platform
