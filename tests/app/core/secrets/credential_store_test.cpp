/*
 * Checks that CredentialStore splits long secrets over several keyring entries, joins them again
 * and refuses sets that do not fit together. The CredentialStoreTest cases work on the test
 * session's keyring: they write through the store, or place entries by hand with
 * desktop::writeCredentialEntry, and look at the outcome with secret-tool so that the store is not
 * its own witness. That keyring is shared between the tests, so each uses key names of its own.
 * The last test replaces the keyring with CredentialEntryOps callbacks to control when a failure
 * happens relative to a language switch.
 */
#include "app/core/secrets/credential_store.h"
#include "platform/desktop/credential_entries.h"
#include "tests/support/keyring_session.h"
#include "tests/support/await_task.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::awaitTask;
using quorvel::test::KeyringSession;

namespace {

// What secret-tool finds under an entry name: its secret, or none.
std::optional<QByteArray> storedEntry(const QString &name)
{
    QByteArray output;
    // A nonzero exit code counts as not found, which keeps a missing entry apart from one whose
    // secret is empty.
    if (KeyringSession::secretTool({QStringLiteral("lookup"), QStringLiteral("target"), name}, &output) != 0)
        return std::nullopt;
    return output;
}

QString commentOf(const QString &name)
{
    QByteArray output;
    KeyringSession::secretTool({QStringLiteral("search"), QStringLiteral("target"), name}, &output);
    for (const QByteArray &line : output.split('\n')) {
        // The prefix is 20 characters long, which is where mid(20) starts. An entry without a
        // comment and an entry that does not exist both give an empty string.
        if (line.startsWith("attribute.comment = "))
            return QString::fromUtf8(line.mid(20));
    }
    return QString();
}

// A text of exactly `bytes` UTF-8 bytes whose two-byte "ж" straddles the boundary
// after `boundary` bytes when that boundary falls inside it.
QString textOfBytes(int bytes, int boundary)
{
    // For 5121 bytes and boundary 2560 this gives 2559 + 2 + 2560 bytes. The two-byte letter fills
    // bytes 2560 and 2561, so a cut after byte 2560 falls in its middle. The boundary must be at
    // least 1 and bytes at least boundary + 1, or a repeat count goes negative.
    QString text(boundary - 1, QLatin1Char('a'));
    text += QStringLiteral("ж");
    text += QString(bytes - boundary - 1, QLatin1Char('b'));
    return text;
}

class CredentialStoreTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so nothing is written when the
    // keyring is not ready.
    void SetUp() override { ASSERT_TRUE(KeyringSession::isReady()); }
    CredentialStore store;
};

} // namespace

TEST_F(CredentialStoreTest, SecretsRoundTripAcrossPartBoundaries)
{
    struct Case
    {
        QString key;
        QString value;
        int entries;
    };
    // Checks the helper itself first, since the expected entry counts below depend on exact byte
    // lengths.
    ASSERT_EQ(textOfBytes(5121, 2560).toUtf8().size(), 5121);
    // A part holds 2560 bytes: 2560 fit in one entry, 2561 need two, and 5121 need three (2560 +
    // 2560 + 1). The texts with a split letter show that parts are cut by bytes and must be joined
    // before they are decoded.
    const std::vector<Case> cases = {
        {QStringLiteral("ai/one"), QStringLiteral("k"), 1},
        {QStringLiteral("ai/exact"), QString(2560, QLatin1Char('x')), 1},
        {QStringLiteral("ai/overflow"), QString(2561, QLatin1Char('y')), 2},
        {QStringLiteral("module/m/secret"), textOfBytes(5121, 2560), 3},
        {QStringLiteral("ai/unicode"), textOfBytes(2561, 2560), 2},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.key.toStdString());
        awaitTask(store.storeSecret(item.key, item.value));
        EXPECT_EQ(awaitTask(store.readSplitSecret(item.key)), item.value);
        // Exactly the expected entries exist, as the keyring itself shows them.
        for (int part = 1; part <= item.entries; ++part)
            EXPECT_TRUE(storedEntry(CredentialStore::credentialTargetName(item.key, part)).has_value()) << part;
        // The number after the last part must be free, so a secret takes no more entries than it
        // needs.
        EXPECT_FALSE(storedEntry(CredentialStore::credentialTargetName(item.key, item.entries + 1)).has_value());
        const QString firstComment = commentOf(CredentialStore::credentialTargetName(item.key, 1));
        // A secret that fits in one entry carries no comment. A longer one has a head in its first
        // entry, with the part number, the count and a tag of eight hex digits.
        if (item.entries == 1)
            EXPECT_TRUE(firstComment.isEmpty());
        else
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quorvel part 1/%1 [0-9a-f]{8}$").arg(item.entries))
                            .match(firstComment)
                            .hasMatch())
                << firstComment.toStdString();
    }
    // The last part of 2,561 bytes holds the one byte left over.
    EXPECT_EQ(storedEntry(QStringLiteral("Quorvel/ai/overflow#2")), QByteArray("y"));
}

TEST_F(CredentialStoreTest, ShorterWriteLeavesNoLeftoverParts)
{
    const QString key = QStringLiteral("ai/shrinking");
    awaitTask(store.storeSecret(key, QString(6000, QLatin1Char('l'))));
    // 6000 bytes make three parts (2560 + 2560 + 880). Without this check the later ones for
    // absent parts would also pass if the long write had never made them.
    ASSERT_TRUE(storedEntry(QStringLiteral("Quorvel/ai/shrinking#3")).has_value());
    awaitTask(store.storeSecret(key, QStringLiteral("short")));
    EXPECT_EQ(awaitTask(store.readSplitSecret(key)), QStringLiteral("short"));
    EXPECT_FALSE(storedEntry(QStringLiteral("Quorvel/ai/shrinking#2")).has_value());
    EXPECT_FALSE(storedEntry(QStringLiteral("Quorvel/ai/shrinking#3")).has_value());
}

TEST_F(CredentialStoreTest, EmptyValueDeletesEveryPart)
{
    const QString key = QStringLiteral("ai/gone");
    // 5200 bytes fill three entries (2560 + 2560 + 80), the three names checked at the end.
    awaitTask(store.storeSecret(key, QString(5200, QLatin1Char('g'))));
    awaitTask(store.storeSecret(key, QString()));
    // After an empty value is stored the key reads as not present, not as an empty string.
    EXPECT_EQ(awaitTask(store.readSplitSecret(key)), std::nullopt);
    for (const char *name : {"Quorvel/ai/gone", "Quorvel/ai/gone#2", "Quorvel/ai/gone#3"})
        EXPECT_FALSE(storedEntry(QString::fromLatin1(name)).has_value()) << name;
    // Deleting what is not there is fine.
    awaitTask(store.deleteSecret(QStringLiteral("ai/never")));
}

TEST_F(CredentialStoreTest, BrokenSetsAreRefusedNeverMixed)
{
    const QString brokenText = QStringLiteral("The secret in the system keyring is not whole. Type it again.");
    struct Case
    {
        const char *what;
        QString head1;
        QString head2;
        bool withPart2;
    };
    // Each case spoils one property of an otherwise matching pair: the tag, the count, the place
    // of the first entry, or the presence of the second.
    const std::vector<Case> cases = {
        {"a tag that differs", QStringLiteral("Quorvel part 1/2 0000abcd"), QStringLiteral("Quorvel part 2/2 0000abce"),
         true},
        {"a count that differs", QStringLiteral("Quorvel part 1/2 0000abcd"),
         QStringLiteral("Quorvel part 2/3 0000abcd"), true},
        {"the first entry not part 1", QStringLiteral("Quorvel part 2/2 0000abcd"),
         QStringLiteral("Quorvel part 2/2 0000abcd"), true},
        {"a missing part", QStringLiteral("Quorvel part 1/2 0000abcd"), QString(), false},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        const QString key = QStringLiteral("ai/broken");
        // The cases share one key, so each starts by clearing it. The last case depends on this: a
        // second part left from the case before would be found where none should be.
        awaitTask(store.deleteSecret(key));
        desktop::writeCredentialEntry(QStringLiteral("Quorvel/ai/broken"), "first-half", item.head1);
        if (item.withPart2)
            desktop::writeCredentialEntry(QStringLiteral("Quorvel/ai/broken#2"), "second-half", item.head2);
        try {
            awaitTask(store.readSplitSecret(key));
            // Reached when the read returns instead of throwing; this records a failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "a broken set was read";
        } catch (const CredentialStoreError &error) {
            EXPECT_EQ(error.message(), brokenText);
        }
    }
}

TEST_F(CredentialStoreTest, EntryWithoutHeadReadsWhole)
{
    // An entry made by another tool has no head, so its content is taken as the whole secret and
    // no further parts are expected.
    desktop::writeCredentialEntry(QStringLiteral("Quorvel/ai/byhand"), "typed by hand", QString());
    EXPECT_EQ(awaitTask(store.readSplitSecret(QStringLiteral("ai/byhand"))), QStringLiteral("typed by hand"));
    // A comment that is not in the form of a part head is no sign of a broken set; the entry is
    // still read whole.
    desktop::writeCredentialEntry(QStringLiteral("Quorvel/ai/odd"), "x", QStringLiteral("a note"));
    EXPECT_EQ(awaitTask(store.readSplitSecret(QStringLiteral("ai/odd"))), QStringLiteral("x"));
}

TEST_F(CredentialStoreTest, KeyWithHashIsRefusedBeforeWriting)
{
    try {
        // "Quorvel/ai/a#2" is also the name that the second part of the key "ai/a" would get, so
        // such a key would collide with another secret's parts.
        awaitTask(store.storeSecret(QStringLiteral("ai/a#2"), QStringLiteral("v")));
        ADD_FAILURE() << "a key with # was taken";
    } catch (const CredentialArgumentError &error) {
        EXPECT_EQ(error.argument(), QStringLiteral("name"));
        EXPECT_EQ(error.message(), QStringLiteral("has \"#\", which numbers the records of a long secret"));
    }
    // Neither the literal name nor the one without its suffix may exist, which shows that the key
    // is refused before anything reaches the keyring.
    EXPECT_FALSE(storedEntry(QStringLiteral("Quorvel/ai/a#2")).has_value());
    EXPECT_FALSE(storedEntry(QStringLiteral("Quorvel/ai/a")).has_value());
}

TEST_F(CredentialStoreTest, BytesThatAreNotTextAreRefused)
{
    // The bytes FF and FE never occur in valid UTF-8, so the secret cannot be decoded. It must
    // fail with an error and not come back with replacement characters.
    desktop::writeCredentialEntry(QStringLiteral("Quorvel/ai/binary"), QByteArray("\xff\xfe", 2), QString());
    EXPECT_THROW(awaitTask(store.readSplitSecret(QStringLiteral("ai/binary"))), CredentialStoreError);
}

TEST_F(CredentialStoreTest, AWriteLeavesOneItemOfTheNameWhereverTheOldOneWas)
{
    const QString name = QStringLiteral("Quorvel/ai/moved");
    // An item of the name in another collection than the one writes go to.
    ASSERT_EQ(KeyringSession::secretTool({QStringLiteral("store"), QStringLiteral("--label=moved"),
                                          QStringLiteral("--collection=/org/freedesktop/secrets/collection/session"),
                                          QStringLiteral("target"), name},
                                         nullptr, "the-old-secret-value"),
              0);
    awaitTask(store.storeSecret(QStringLiteral("ai/moved"), QStringLiteral("the-new-secret-value")));
    EXPECT_EQ(awaitTask(store.readSplitSecret(QStringLiteral("ai/moved"))), QStringLiteral("the-new-secret-value"));
    QByteArray found;
    // The --all option matters: without it secret-tool search reports a single match, and an old
    // item left in the session collection could go unseen.
    KeyringSession::secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("target"), name},
                               &found);
    EXPECT_EQ(found.count("secret = "), 1) << found.toStdString();
    EXPECT_FALSE(found.contains("the-old-secret-value"));
}

TEST(CredentialNames, TargetNamesAndKeyNames)
{
    // The first part has no number in its name, so a short secret sits under the plain name; later
    // parts add "#" and their number.
    EXPECT_EQ(CredentialStore::credentialTargetName(QStringLiteral("ai/x"), 1), QStringLiteral("Quorvel/ai/x"));
    EXPECT_EQ(CredentialStore::credentialTargetName(QStringLiteral("ai/x"), 12), QStringLiteral("Quorvel/ai/x#12"));
    EXPECT_EQ(CredentialStore::aiKeyName(QStringLiteral("openai-1")), QStringLiteral("ai/openai-1"));
}

// The keyring fails on the store's thread while the user switches the language on the
// event loop: the error speaks the language in force when the caller hears of it.
TEST(CredentialStoreErrors, AreWordedOnTheAwaitingThreadAfterTheWork)
{
    texts::TranslationSettings &languages = texts::TranslationSettings::instance();
    // Russian is selected once before its table is asked for, then English is put back so that the
    // failing read starts in English.
    awaitTask(languages.setAppLanguage(texts::AppLocale::ru));
    awaitTask(languages.setAppLanguage(texts::AppLocale::en));
    // Built from the same code 5 and text "denied" that the fake read throws below, so the
    // comparison also covers the values placed in the message.
    const QString russian = languages.table(texts::AppLocale::ru)
                                ->errors()
                                .credentials()
                                .failed({texts::MessageValue(5), texts::MessageValue(QStringLiteral("denied"))});
    const QString brokenInRussian = languages.table(texts::AppLocale::ru)->errors().credentials().broken();

    auto switchSoon = [&languages] {
        // Called from inside the read callback, so the switch is queued on the application's
        // thread before the failure leaves that callback. A direct call would change the language
        // on the store's thread instead.
        QMetaObject::invokeMethod(
            qApp,
            [&languages] {
                // Time enough for the store's thread to finish what it does after the failure.
                QThread::msleep(150);
                // The task is not awaited here; the check of currentLanguage() in the catch block
                // makes sure that the switch had taken effect when the error arrived.
                languages.setAppLanguage(texts::AppLocale::ru);
            },
            Qt::QueuedConnection);
    };
    CredentialEntryOps ops;
    // The lambda holds switchSoon by reference, and switchSoon holds languages, so both must
    // outlive the store that calls it.
    ops.read = [&](const QString &) -> std::optional<CredentialEntryOps::Entry> {
        switchSoon();
        throw desktop::CredentialEntryError(5, QStringLiteral("denied"));
    };
    ops.write = [](const QString &, const QByteArray &, const QString &) {};
    ops.remove = [](const QString &) { return false; };
    CredentialStore failing(ops);
    try {
        awaitTask(failing.readSplitSecret(QStringLiteral("ai/x")));
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const CredentialStoreError &error) {
        // Without this check a switch that came too late would show up merely as a wrong message,
        // with no hint of the reason.
        EXPECT_EQ(languages.currentLanguage(), texts::AppLocale::ru);
        EXPECT_EQ(error.message(), russian);
    }

    // The first half left the app in Russian; the second must start in English again, or a message
    // worded too early would look the same as one worded on time.
    awaitTask(languages.setAppLanguage(texts::AppLocale::en));
    ops.read = [&](const QString &) -> std::optional<CredentialEntryOps::Entry> {
        switchSoon();
        // Here the read succeeds and the store itself finds the fault: part 2 stands where part 1
        // belongs. This covers the wording of an error that does not begin as a keyring failure.
        return CredentialEntryOps::Entry{QByteArray("a"), QStringLiteral("Quorvel part 2/2 00000000")};
    };
    CredentialStore broken(ops);
    try {
        awaitTask(broken.readSplitSecret(QStringLiteral("ai/x")));
        ADD_FAILURE() << "a second part read as the first";
    } catch (const CredentialStoreError &error) {
        EXPECT_EQ(error.message(), brokenInRussian);
    }
    // The settings are one shared instance, so the language is put back for tests that compare
    // English messages, such as BrokenSetsAreRefusedNeverMixed.
    awaitTask(languages.setAppLanguage(texts::AppLocale::en));
}
