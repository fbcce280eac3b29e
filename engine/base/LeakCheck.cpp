#include "engine/base/LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

// fontconfig keeps a little of its parsed configuration unreachable; libdbus, which the display
// stack opens with a window, its connection's buffers.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

// A run whose only leaks are those says nothing of them.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace engine {

void keepLoadedLibrariesForLeakCheck() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // Outside the walk, which holds the loader's lock. The handles are never closed.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace engine

#else

namespace engine {
void keepLoadedLibrariesForLeakCheck() {}
}  // namespace engine

#endif
