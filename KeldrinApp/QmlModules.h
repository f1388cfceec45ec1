#pragma once

class QQmlEngine;

namespace QmlModules {

// Lets the engine find the app's QML modules that are opened on first use (the camera's): in the
// build tree for a program built there, else where the package puts them beside the program, so
// nothing outside the installation is ever loaded.
void addTo(QQmlEngine& engine);

}  // namespace QmlModules
