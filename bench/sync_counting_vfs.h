#pragma once

// The file syncs SQLite asks for, counted for every connection the process opens once
// installSyncCounting() has run (before the first open). A benchmark of database writes
// prints them beside its times: on a disk the syncs decide the time, and on a folder kept
// in memory they cost nothing, so a side that syncs more than the other shows here even
// where its time does not.

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace quorvel::bench {

namespace syncs_detail {

// A file's own methods with its sync counted; the file keeps the rest of what the
// default VFS made of it, so every other call reaches the default methods unchanged.
struct CountedMethods
{
    sqlite3_io_methods methods;
    const sqlite3_io_methods *original;
};

inline std::atomic<long long> count{0};
inline sqlite3_vfs *original = nullptr;
inline sqlite3_vfs counting;

inline int countedSync(sqlite3_file *file, int flags)
{
    ++count;
    return reinterpret_cast<const CountedMethods *>(file->pMethods)->original->xSync(file, flags);
}

// One counted table per table of the default VFS (it has one per locking style).
inline const sqlite3_io_methods *countedMethods(const sqlite3_io_methods *methods)
{
    static std::mutex mutex;
    static std::map<const sqlite3_io_methods *, std::unique_ptr<CountedMethods>> tables;
    std::lock_guard lock(mutex);
    std::unique_ptr<CountedMethods> &table = tables[methods];
    if (!table) {
        table = std::make_unique<CountedMethods>(CountedMethods{*methods, methods});
        table->methods.xSync = countedSync;
    }
    return &table->methods;
}

inline int countedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const int code = original->xOpen(original, name, file, flags, outFlags);
    if (file->pMethods)
        file->pMethods = countedMethods(file->pMethods);
    return code;
}

} // namespace syncs_detail

// Makes the counting VFS the default one; later calls do nothing.
inline void installSyncCounting()
{
    using namespace syncs_detail;
    if (original)
        return;
    original = sqlite3_vfs_find(nullptr);
    if (!original) {
        std::fprintf(stderr, "sqlite: no default VFS to count the syncs of\n");
        std::abort();
    }
    counting = *original;
    counting.pNext = nullptr;
    counting.zName = "quorvel-sync-count";
    counting.xOpen = countedOpen;
    if (sqlite3_vfs_register(&counting, 1) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: the sync counting VFS was refused\n");
        std::abort();
    }
}

// The syncs asked for since installSyncCounting(), by every connection.
inline long long syncsSoFar()
{
    return syncs_detail::count.load();
}

} // namespace quorvel::bench
