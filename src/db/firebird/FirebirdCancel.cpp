#include "db/firebird/FirebirdCancel.h"

#include <dlfcn.h>

FirebirdCancelOperation FirebirdCancelFunction(const FirebirdApi &api)
{
    // The library is found by one of its functions the API already holds;
    // RTLD_NOLOAD takes the loaded library, never a second copy.
    Dl_info info{};
    if (!api.interpret || dladdr(reinterpret_cast<void *>(api.interpret), &info) == 0 || !info.dli_fname)
        return nullptr;
    void *library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    void *address = dlsym(library, "fb_cancel_operation");
    // The API's own handle keeps the library loaded.
    dlclose(library);
    return reinterpret_cast<FirebirdCancelOperation>(address);
}
