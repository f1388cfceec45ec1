#pragma once

#include <platform/CodeSource.h>

#include <functional>

class AppState;

// The accounts as the desktop's search and the command line see them: found by the window's
// own search rule, each term on its own, with the code of this moment. Nothing while locked.
class CodeLookup : public Platform::CodeSource {
public:
    // Brings the window up, loading it first if it has not been shown yet.
    using ShowWindow = std::function<void(const QString& startupToken)>;

    CodeLookup(AppState& state, ShowWindow showWindow);

    bool locked() const override;
    QList<Platform::CodeMatch> find(const QStringList& terms) const override;
    bool copy(const QString& id) override;
    void show(const QStringList& terms, const QString& startupToken) override;

private:
    AppState& m_state;
    ShowWindow m_showWindow;
};
