#include "platform/desktop/secret_service_calls.h"

#include "platform/desktop/secret_library.h"

namespace quorvel::desktop::secretservice {

namespace {

const SecretSchema *credentialSchema()
{
    static const SecretSchema schema = {
        "app.quorvel.Credential",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"comment", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

Failure failureOf(GError *error)
{
    Failure failure{error ? error->code : -1, error && error->message ? error->message : "unknown failure"};
    if (error)
        g_error_free(error);
    return failure;
}

// The attributes that find the items of one entry name.
GHashTable *targetAttributes(const std::string &target)
{
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char *>("target"), const_cast<char *>(target.c_str()));
    return attributes;
}

// The keyring library's calls, or null with the failure that says why there are none.
const SecretLibrary *library(Failure *failure)
{
    std::string problem;
    const SecretLibrary *calls = secretLibrary(&problem);
    if (!calls)
        *failure = Failure{-1, problem};
    return calls;
}

SecretService *connect(const SecretLibrary &calls, Failure *failure)
{
    GError *error = nullptr;
    SecretService *service = calls.serviceGetSync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    if (!service)
        *failure = failureOf(error);
    return service;
}

// An item or collection is a D-Bus proxy: its object path.
std::string objectPathOf(const SecretLibrary &calls, gpointer proxy)
{
    return calls.proxyObjectPath(static_cast<GDBusProxy *>(proxy));
}

} // namespace

ReadResult readEntry(const std::string &target)
{
    ReadResult result;
    Failure failure;
    const SecretLibrary *calls = library(&failure);
    if (!calls) {
        result.failure = failure;
        return result;
    }
    SecretService *service = connect(*calls, &failure);
    if (!service) {
        result.failure = failure;
        return result;
    }
    GHashTable *attributes = targetAttributes(target);
    GError *error = nullptr;
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    GList *items = calls->serviceSearchSync(service, credentialSchema(), attributes, flags, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        result.failure = failureOf(error);
    } else if (items) {
        auto *item = static_cast<SecretItem *>(items->data);
        SecretValue *value = calls->itemGetSecret(item);
        if (!value) {
            result.failure = Failure{-1, "the keyring did not hand out the secret"};
        } else {
            gsize length = 0;
            const gchar *bytes = calls->valueGet(value, &length);
            Entry entry;
            entry.secret.assign(reinterpret_cast<const uint8_t *>(bytes),
                                reinterpret_cast<const uint8_t *>(bytes) + length);
            GHashTable *stored = calls->itemGetAttributes(item);
            if (const auto *comment = static_cast<const char *>(g_hash_table_lookup(stored, "comment")))
                entry.comment = comment;
            g_hash_table_unref(stored);
            calls->valueUnref(value);
            result.entry = std::move(entry);
        }
    }
    g_list_free_full(items, calls->objectUnref);
    calls->objectUnref(service);
    return result;
}

std::optional<Failure> deleteEntry(const std::string &target, bool *found)
{
    Failure failure;
    const SecretLibrary *calls = library(&failure);
    if (!calls)
        return failure;
    SecretService *service = connect(*calls, &failure);
    if (!service)
        return failure;
    GHashTable *attributes = targetAttributes(target);
    GError *error = nullptr;
    const gboolean removed = calls->serviceClearSync(service, credentialSchema(), attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    calls->objectUnref(service);
    if (error)
        return failureOf(error);
    if (found)
        *found = removed;
    return std::nullopt;
}

namespace {

// Removes every item of the name but the one just stored: the one in the default
// collection with this comment. Items of an older comment, or of the same name in
// another collection, would otherwise be found by later reads.
std::optional<Failure> removeOtherItems(const SecretLibrary &calls, SecretService *service, const std::string &target,
                                        const std::string &comment)
{
    GError *error = nullptr;
    SecretCollection *collection =
        calls.collectionForAliasSync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (!collection)
        return failureOf(error);
    const std::string kept = objectPathOf(calls, collection) + "/";
    calls.objectUnref(collection);

    GHashTable *attributes = targetAttributes(target);
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    GList *items = calls.serviceSearchSync(service, credentialSchema(), attributes, flags, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error)
        return failureOf(error);
    std::optional<Failure> failure;
    for (GList *at = items; at && !failure; at = at->next) {
        auto *item = static_cast<SecretItem *>(at->data);
        GHashTable *stored = calls.itemGetAttributes(item);
        const auto *found = static_cast<const char *>(g_hash_table_lookup(stored, "comment"));
        const bool sameComment = comment == (found ? found : "");
        g_hash_table_unref(stored);
        const std::string path = objectPathOf(calls, item);
        const bool inDefault = path.compare(0, kept.size(), kept) == 0;
        if (!(sameComment && inDefault) && !calls.itemDeleteSync(item, nullptr, &error))
            failure = failureOf(error);
    }
    g_list_free_full(items, calls.objectUnref);
    return failure;
}

} // namespace

std::optional<Failure> writeEntry(const std::string &target, const std::vector<uint8_t> &secret,
                                  const std::string &comment)
{
    Failure failure;
    const SecretLibrary *calls = library(&failure);
    if (!calls)
        return failure;
    SecretService *service = connect(*calls, &failure);
    if (!service)
        return failure;
    // The Secret Service replaces an item whose attributes all match, so the old
    // secret stays until the new one is stored. The comment is an attribute: other
    // items of the name are removed only once the store succeeded.
    GHashTable *attributes = targetAttributes(target);
    if (!comment.empty())
        g_hash_table_insert(attributes, const_cast<char *>("comment"), const_cast<char *>(comment.c_str()));
    SecretValue *value = calls->valueNew(reinterpret_cast<const gchar *>(secret.data()), gssize(secret.size()),
                                         "application/octet-stream");
    GError *error = nullptr;
    calls->serviceStoreSync(service, credentialSchema(), attributes, SECRET_COLLECTION_DEFAULT, target.c_str(), value,
                            nullptr, &error);
    calls->valueUnref(value);
    g_hash_table_unref(attributes);
    std::optional<Failure> result;
    if (error)
        result = failureOf(error);
    else
        result = removeOtherItems(*calls, service, target, comment);
    calls->objectUnref(service);
    return result;
}

} // namespace quorvel::desktop::secretservice
