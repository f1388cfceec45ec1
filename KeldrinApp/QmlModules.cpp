#include "QmlModules.h"

#include <QQmlEngine>

#include <filesystem>

namespace QmlModules {

void addTo(QQmlEngine& engine)
{
    std::error_code programError;
    std::error_code buildError;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", programError);
    const std::string folder = program.parent_path().string() + '/';
    const std::string build = std::filesystem::weakly_canonical(KELDRIN_BUILD_DIR, buildError).string() + '/';
    const bool inBuild = !programError && !buildError && folder.compare(0, build.size(), build) == 0;
    const std::string path = inBuild ? std::string(KELDRIN_QML_MODULES_BUILT)
                                     : std::filesystem::path(folder + KELDRIN_QML_MODULES_INSTALLED).lexically_normal().string();
    engine.addImportPath(QString::fromStdString(path));
}

}  // namespace QmlModules
