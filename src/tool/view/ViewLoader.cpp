// `casework view` in the tool: loads the viewer's module (ViewModule.cpp) from beside the tool, or from
// where an install puts it, and serves from it.
#include "tool/ExitCode.h"
#include "tool/ViewCommand.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <dlfcn.h>

#ifndef CASEWORK_VIEW_MODULE
#define CASEWORK_VIEW_MODULE "casework-view.so"
#endif
#ifndef CASEWORK_VIEW_MODULE_INSTALLED
#define CASEWORK_VIEW_MODULE_INSTALLED "../lib/casework/casework-view.so"
#endif

namespace casework {

int view(const ViewOptions& options) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    std::string problems;
    for (const char* name : {CASEWORK_VIEW_MODULE, CASEWORK_VIEW_MODULE_INSTALLED}) {
        const std::filesystem::path module = (folder / name).lexically_normal();
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL); // kept open until the process ends
        using Run = int (*)(const ViewOptions*);
        const Run run = handle ? reinterpret_cast<Run>(dlsym(handle, "casework_view_module")) : nullptr;
        if (run) return run(&options);
        problems += fmt::format("\n  {}: {}", module.string(), dlerror());
    }
    fmt::print(stderr, "casework view: cannot load the viewer's module (reinstall casework):{}\n", problems);
    return exit_code::kIoError;
}

} // namespace casework
