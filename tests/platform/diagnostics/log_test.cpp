/*
 * Checks that masking swaps registered secrets for three asterisks and that a forgotten one shows
 * again.
 */
#include "platform/diagnostics/log.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Diagnostics, RegisteredSecretsAreMaskedEverywhereInALine)
{
    registerSecretForLogs("sk-live-123456");
    // Holds the first secret inside it: masking the shorter one first would leave "***-extended".
    registerSecretForLogs("sk-live-123456-extended");
    registerSecretForLogs("abc"); // too short to mask safely
    EXPECT_EQ(maskSecrets("key sk-live-123456 and sk-live-123456-extended, abc"), "key *** and ***, abc");
    forgetSecretForLogs("sk-live-123456");
    forgetSecretForLogs("sk-live-123456-extended");
    EXPECT_EQ(maskSecrets("sk-live-123456"), "sk-live-123456");
}
