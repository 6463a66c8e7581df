#pragma once

#include "app/core/util/enums.h"

#include <QString>

#include <optional>

namespace quorvel {

// Store page links and app ids pasted by users. Text only; nothing is fetched.

// The hosts of the stores' web pages.
inline constexpr const char *appStoreWebHost = "apps.apple.com";
inline constexpr const char *iTunesHost = "itunes.apple.com";
inline constexpr const char *appStoreSharedDomain = "apple.com";
inline constexpr const char *googlePlayWebHost = "play.google.com";
inline constexpr const char *ruStoreWebHost = "rustore.ru";

// The store whose web host (or one of its subdomains) a link names; Google Play's
// "market://" links too. Names, ids and other schemes give none.
std::optional<EStore> storeOfLink(const QString &text);
// Whether a text reads as a link (a scheme, "www.", or "host.tld/…") rather than a
// name or an id.
bool isLinkText(const QString &text);
std::optional<QString> googlePlayIdFromLink(const QString &text);
std::optional<QString> ruStoreIdFromLink(const QString &text);
std::optional<QString> appStoreIdFromLink(const QString &text);
std::optional<QString> appStoreCountryFromLink(const QString &text);
QString storePageLink(const QString &marketCode, const QString &appId);
// 1 to 255 characters in at least two dot-separated parts of letters,
// digits and "_", starting with a letter.
bool isPackageId(const QString &text);
// Five or more decimal digits.
bool isAppStoreId(const QString &text);

} // namespace quorvel
