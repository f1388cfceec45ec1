/*
 * Picks between two paths for a bundled file by comparing the running executable's real folder
 * with the build directory compiled in.
 */
#include "ProgramFiles.h"

#include <filesystem>

namespace KeldrinCore::ProgramFiles {

std::string locate(const std::string& built, const std::string& installed)
{
    std::error_code programError;
    std::error_code buildError;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", programError);
    const std::string folder = program.parent_path().string() + '/';
    // Both sides end in a slash, so /x/build does not match a program in /x/build2.
    const std::string build = std::filesystem::weakly_canonical(KELDRIN_BUILD_DIR, buildError).string() + '/';
    if (!programError && !buildError && folder.compare(0, build.size(), build) == 0)
        return built;
    return std::filesystem::path(folder + installed).lexically_normal().string();
}

}  // namespace KeldrinCore::ProgramFiles
