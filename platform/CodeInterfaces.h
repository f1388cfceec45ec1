#pragma once

#include "CodeSource.h"

#include <QObject>
#include <QString>

namespace Platform {

class CodeSource;

// The codes on the session bus, beside the application's own object: the GNOME Shell search
// provider, the KRunner runner and the command line's interface. Exported before the name is
// claimed, so that a search which started the application finds them at once. Until the
// application gives them its accounts they answer as while locked.
class CodeInterfaces : public QObject {
    Q_OBJECT

public:
    explicit CodeInterfaces(const QString& applicationId, QObject* parent = nullptr);
    ~CodeInterfaces() override;

    void setSource(CodeSource* source) { m_source.target = source; }

private:
    struct Forward : CodeSource {
        CodeSource* target = nullptr;
        bool locked() const override { return !target || target->locked(); }
        QList<CodeMatch> find(const QStringList& terms) const override
        {
            return target ? target->find(terms) : QList<CodeMatch>();
        }
        bool copy(const QString& id) override { return target && target->copy(id); }
        void show(const QStringList& terms, const QString& startupToken) override
        {
            if (target)
                target->show(terms, startupToken);
        }
    };

    QString m_applicationId;
    Forward m_source;
};

}  // namespace Platform
