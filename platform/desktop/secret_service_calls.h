#pragma once

// The freedesktop Secret Service (GNOME Keyring, KWallet) as plain calls. This header
// and its source use no Qt type: GLib's headers, which the source includes, clash with
// Qt's keywords.
//
// Each credential entry is one item of the product's own schema, found by its entry
// name ("target"); its comment is kept as a second attribute and its bytes as the
// item's secret.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::desktop::secretservice {

struct Failure
{
    int code = 0;
    std::string message;
};

struct Entry
{
    std::vector<uint8_t> secret;
    std::string comment;
};

struct ReadResult
{
    std::optional<Entry> entry; // none: no item with that name
    std::optional<Failure> failure;
};

// The item of the name, or none.
ReadResult readEntry(const std::string &target);
// Stores these bytes and comment (empty: none) as the item of the name, in place of
// any earlier one; a store that fails leaves the earlier item as it was.
std::optional<Failure> writeEntry(const std::string &target, const std::vector<uint8_t> &secret,
                                  const std::string &comment);
// Removes the items of the name. `found` tells whether there was one.
std::optional<Failure> deleteEntry(const std::string &target, bool *found);

} // namespace quorvel::desktop::secretservice
