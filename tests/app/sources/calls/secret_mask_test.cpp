/*
 * Checks that maskSecrets replaces a secret with three bullets, whether it stands plain or
 * percent-encoded. The encoded spellings come from running Python and, where it is found, Node, so
 * they do not depend on the app's own encoder. A second test goes through a table of texts for the
 * length limit, overlapping secrets and mixed encodings.
 */
#include "app/sources/calls/secret_mask.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

using namespace quorvel;

namespace {

// What another program writes for a secret in an address.
QString encodedBy(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout fails the test but does not stop it: the output so far is still returned, without
    // its line end.
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(SecretMask, MasksEveryFormOtherProgramsWrite)
{
    const QString secret = QString::fromUtf8("k3y/with spaces&(parens)!*'~\u00e9");
    QStringList forms{secret};
    const QString python = QStandardPaths::findExecutable("python3");
    ASSERT_FALSE(python.isEmpty());
    for (const char *call : {"quote(sys.argv[1])", "quote(sys.argv[1], safe='')", "quote_plus(sys.argv[1])"})
        forms << encodedBy(
            python,
            {"-c", QString("import sys; from urllib.parse import quote, quote_plus; print(%1)").arg(call), secret});
    const QString node = QStandardPaths::findExecutable("node");
    if (!node.isEmpty())
        forms << encodedBy(node, {"-e", "console.log(encodeURIComponent(process.argv[1]))", secret});
    // Two encoders may agree on a spelling. The plain text and the three Python forms differ in
    // how they write the slash and the space, so four remain even without Node.
    forms.removeDuplicates();
    EXPECT_GE(forms.size(), 4);
    for (const QString &form : forms) {
        const QString text = "before " + form + " after";
        EXPECT_EQ(maskSecrets(text, {secret}), "before \u2022\u2022\u2022 after") << form.toStdString();
    }
}

TEST(SecretMask, ShortSecretsStayAndLongerGoFirst)
{
    struct Case
    {
        QString text;
        QStringList secrets;
        QString masked;
    };
    // Three characters stay and four are masked. Were "abcd" masked before "abcdef", the third row
    // would keep a stray "ef" after the bullets.
    const Case cases[] = {
        {"id abc used", {"abc"}, "id abc used"},
        {"id abcd used", {"abcd"}, "id \u2022\u2022\u2022 used"},
        {"key abcdef", {"abcd", "abcdef"}, "key \u2022\u2022\u2022"},
        {"nothing here", {}, "nothing here"},
        {"a+b c and a%2Bb%20c or a%2Bb+c",
         {"a+b c"},
         "\u2022\u2022\u2022 and \u2022\u2022\u2022 or \u2022\u2022\u2022"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskSecrets(c.text, c.secrets), c.masked) << c.text.toStdString();
}

} // namespace
