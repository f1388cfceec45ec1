#pragma once

class QQmlEngine;

namespace QmlModules {

// Lets the engine find the app's QML modules that are opened on first use (the camera's).
void addTo(QQmlEngine& engine);

}  // namespace QmlModules
