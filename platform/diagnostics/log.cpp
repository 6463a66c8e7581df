/*
 * Keeps one process-wide list of secret texts and replaces them in messages bound for the debug
 * output. Registering, forgetting and masking take the same mutex, so threads may call them at
 * once.
 */
#include "platform/diagnostics/log.h"

#include <QDebug>

#include <algorithm>
#include <mutex>
#include <vector>

namespace quorvel {

namespace {

constexpr size_t shortestSecret = 6;

// Built on first use, so registering works even while other static objects are still being
// initialised.
std::mutex &secretsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string> &secrets()
{
    static std::vector<std::string> list;
    return list;
}

} // namespace

void registerSecretForLogs(std::string_view secret)
{
    if (secret.size() < shortestSecret)
        return;
    std::lock_guard lock(secretsMutex());
    auto &list = secrets();
    if (std::find(list.begin(), list.end(), secret) == list.end())
        list.emplace_back(secret);
    // Longest first, so a secret that contains another is masked whole.
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
}

// Registrations are not counted: one call drops the text however often it was registered.
void forgetSecretForLogs(std::string_view secret)
{
    std::lock_guard lock(secretsMutex());
    auto &list = secrets();
    list.erase(std::remove(list.begin(), list.end(), secret), list.end());
}

std::string maskSecrets(std::string_view text)
{
    std::string masked(text);
    std::lock_guard lock(secretsMutex());
    for (const auto &secret : secrets()) {
        // Resumes behind the inserted mask: with "abcdef" registered, "key=abcdef!" matches at 4,
        // becomes "key=***!" and the search continues at 7.
        for (size_t at = masked.find(secret); at != std::string::npos; at = masked.find(secret, at + 3))
            masked.replace(at, secret.size(), "***");
    }
    return masked;
}

void logEvent(std::string_view component, std::string_view message)
{
    const std::string line = std::string(component) + ": " + maskSecrets(message);
    qDebug().noquote() << QString::fromStdString(line);
}

} // namespace quorvel
