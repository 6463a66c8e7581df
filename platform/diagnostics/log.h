#pragma once

// The one diagnostics line of the product: "<component>: <message>" on the debug
// output. Texts registered as secrets are masked in every line before it is written.

#include <string>
#include <string_view>

namespace quorvel {

void logEvent(std::string_view component, std::string_view message);

// Adds a secret (an API key, a per-run token) to mask from now on. Empty and very
// short texts are ignored, since masking them would garble ordinary words.
void registerSecretForLogs(std::string_view secret);
void forgetSecretForLogs(std::string_view secret);

// The masked form of a text, as logEvent writes it.
std::string maskSecrets(std::string_view text);

} // namespace quorvel
