#pragma once

// The keyring library, loaded on the first credential call instead of with the program:
// it brings GIO and half a dozen libraries of its own, and a start reads no credential.
// Only the Secret Service calls include this header: GLib's headers clash with Qt's
// keywords.

#include <libsecret/secret.h>

#include <string>

namespace quorvel::desktop::secretservice {

// The calls of libsecret (and of the GObject and GIO libraries it brings) that the
// Secret Service calls make.
struct SecretLibrary
{
    decltype(&secret_service_get_sync) serviceGetSync = nullptr;
    decltype(&secret_service_search_sync) serviceSearchSync = nullptr;
    decltype(&secret_service_store_sync) serviceStoreSync = nullptr;
    decltype(&secret_service_clear_sync) serviceClearSync = nullptr;
    decltype(&secret_collection_for_alias_sync) collectionForAliasSync = nullptr;
    decltype(&secret_item_get_secret) itemGetSecret = nullptr;
    decltype(&secret_item_get_attributes) itemGetAttributes = nullptr;
    decltype(&secret_item_delete_sync) itemDeleteSync = nullptr;
    decltype(&secret_value_new) valueNew = nullptr;
    decltype(&secret_value_get) valueGet = nullptr;
    decltype(&secret_value_unref) valueUnref = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_dbus_proxy_get_object_path) proxyObjectPath = nullptr;
};

// The file the library is loaded from.
inline constexpr const char *secretLibraryFile = "libsecret-1.so.0";

// The library's calls, loaded once for the process on the first call; null when the
// library or one of its calls is missing, with the reason in `problem`.
const SecretLibrary *secretLibrary(std::string *problem);

} // namespace quorvel::desktop::secretservice
