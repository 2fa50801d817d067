#include "host/DynamicLibrary.h"

#include <dlfcn.h>

namespace host
{
void* openLibrary (const std::string& path, std::string& error)
{
    // The module stays mapped after it is closed, with the libraries it
    // brought in: pixman (under cairo) allocates its tables once when it is
    // loaded and never frees them, and unloading would leave them to
    // LeakSanitizer as lost. Loading the module again finds it mapped.
    void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr)
    {
        const char* why = dlerror();
        error = why ? why : "unknown error";
    }
    return handle;
}

void* findSymbol (void* library, const char* name) { return dlsym (library, name); }

void closeLibrary (void* library) { dlclose (library); }
} // namespace host
