/*
 * Builds both paths from the storage folder on each call; the folders themselves are not created
 * here.
 */
#include "platform/native/NativeDirs.h"

#include "platform/runtime/AppDirs.h"

namespace platform::native {

std::filesystem::path NativeDirs::documentsDirectory() { return AppDirs::storageDirectory() / "Documents"; }
std::filesystem::path NativeDirs::libraryDirectory() { return AppDirs::storageDirectory() / "Library"; }

}  // namespace platform::native
