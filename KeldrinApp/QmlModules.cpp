/*
 * Adds the directory ProgramFiles::locate() returns for the built and installed paths to the
 * engine's import paths.
 */
#include "QmlModules.h"

#include <KeldrinCore/ProgramFiles.h>

#include <QQmlEngine>

namespace QmlModules {

void addTo(QQmlEngine& engine)
{
    engine.addImportPath(QString::fromStdString(
        KeldrinCore::ProgramFiles::locate(KELDRIN_QML_MODULES_BUILT, KELDRIN_QML_MODULES_INSTALLED)));
}

}  // namespace QmlModules
