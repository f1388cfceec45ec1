#pragma once

#include <string>

namespace KeldrinCore::ProgramFiles {

// A file that comes with the program and is opened on first use: `built` for a program run from
// the build tree it was built in, else `installed`, relative to the program's own folder, so
// nothing outside the installation is ever loaded.
std::string locate(const std::string& built, const std::string& installed);

}  // namespace KeldrinCore::ProgramFiles
