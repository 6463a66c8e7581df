/*
 * Opens the keyring library at run time and fills a table of function pointers from it. The first
 * request does the loading and its outcome, good or bad, serves the rest of the process. Callers
 * get the table only if every lookup succeeded, so they need to test the returned pointer but not
 * the single entries.
 */
#include "platform/desktop/secret_library.h"

#include <dlfcn.h>

namespace quorvel::desktop::secretservice {

namespace {

// The pointers may be used only while the problem is empty; after a failure some can be null.
struct Loaded
{
    SecretLibrary library;
    std::string problem; // empty once every call was found
};

template <typename Function>
bool find(void *handle, const char *name, Function &into, std::string &problem)
{
    // The type comes from the table's field, which the library's header declares, so the cast
    // matches the real signature.
    into = reinterpret_cast<Function>(::dlsym(handle, name));
    // Keeps the first missing name; later lookups still run but do not overwrite it.
    if (!into && problem.empty())
        problem = std::string("the keyring library ") + secretLibraryFile + " has no " + name;
    return into != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Never unloaded: GObject's types cannot go away while the process runs.
    void *handle = ::dlopen(secretLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, which a std::string cannot be built from.
        const char *reason = ::dlerror();
        loaded.problem = std::string("the keyring library cannot be loaded: ") + (reason ? reason : secretLibraryFile);
        return loaded;
    }
    SecretLibrary &calls = loaded.library;
    std::string &problem = loaded.problem;
    find(handle, "secret_service_get_sync", calls.serviceGetSync, problem);
    find(handle, "secret_service_search_sync", calls.serviceSearchSync, problem);
    find(handle, "secret_service_store_sync", calls.serviceStoreSync, problem);
    find(handle, "secret_service_clear_sync", calls.serviceClearSync, problem);
    find(handle, "secret_collection_for_alias_sync", calls.collectionForAliasSync, problem);
    find(handle, "secret_item_get_secret", calls.itemGetSecret, problem);
    find(handle, "secret_item_get_attributes", calls.itemGetAttributes, problem);
    find(handle, "secret_item_delete_sync", calls.itemDeleteSync, problem);
    find(handle, "secret_value_new", calls.valueNew, problem);
    find(handle, "secret_value_get", calls.valueGet, problem);
    find(handle, "secret_value_unref", calls.valueUnref, problem);
    // GObject and GIO come with the library: its handle finds their calls too.
    find(handle, "g_object_unref", calls.objectUnref, problem);
    find(handle, "g_dbus_proxy_get_object_path", calls.proxyObjectPath, problem);
    return loaded;
}

} // namespace

const SecretLibrary *secretLibrary(std::string *problem)
{
    // The language runs this initialiser once, even with several threads calling. A failure is
    // kept as well, so a library installed later is found only after a restart.
    static const Loaded loaded = load();
    if (!loaded.problem.empty()) {
        if (problem)
            *problem = loaded.problem;
        return nullptr;
    }
    return &loaded.library;
}

} // namespace quorvel::desktop::secretservice
