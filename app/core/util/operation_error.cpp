/*
 * Turns failures of many types into one record, and that record into JSON and back. The
 * exception_ptr form of toOperationError rethrows to recover the exception and hands it to the
 * reference form, which tries the known types one after another and uses the helpers above it for
 * the kind, message and hint. What no branch recognises becomes the kind failed, so a caller gets
 * a record in that case too. Reading JSON fills gaps with defaults where writing leaves absent
 * fields out.
 */
#include "app/core/util/operation_error.h"

#include "app/core/util/clock.h"
#include "app/core/util/failures.h"

namespace quorvel {

// The base is initialised before the members, so what() gets its UTF-8 copy of the message before
// the message is moved away.
OperationError::OperationError(EActionFailure kind, QString message, std::optional<QString> hint,
                               std::optional<QDateTime> retryAfter, std::vector<nlohmann::ordered_json> choices)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(std::move(message))
    , m_hint(std::move(hint))
    , m_retryAfter(std::move(retryAfter))
    , m_choices(std::move(choices))
{}

// QDateTime compares moments, not zones: 12:00 at +02:00 equals 10:00 UTC, so writing retryAfter
// in UTC does not by itself make a record read back unequal.
bool OperationError::operator==(const OperationError &other) const
{
    return m_kind == other.m_kind && m_message == other.m_message && m_hint == other.m_hint &&
        m_retryAfter == other.m_retryAfter && m_choices == other.m_choices;
}

nlohmann::ordered_json operationErrorToJson(const OperationError &error)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["kind"] = wireCode(error.kind()).toStdString();
    json["message"] = error.message().toStdString();
    if (error.hint())
        json["hint"] = error.hint()->toStdString();
    // Converted to UTC with milliseconds kept: 12:00:00.250 at +02:00 is written as 10:00:00.250Z.
    if (error.retryAfter())
        json["retryAfter"] = error.retryAfter()->toUTC().toString(Qt::ISODateWithMs).toStdString();
    if (!error.choices().empty())
        json["choices"] = error.choices();
    return json;
}

namespace {

// A text gives its bare content, without the quotes dump() would add; other values give their
// JSON, so 5 becomes "5" and null becomes "null".
QString textForm(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace

OperationError operationErrorFromJson(const nlohmann::ordered_json &value)
{
    // A bare value in place of the record, such as a plain text, becomes the message of a failed
    // error.
    if (!value.is_object())
        return OperationError(EActionFailure::failed, textForm(value));

    // Stays failed when the code is missing or matches no member, so a kind this build does not
    // know still gives a usable record.
    EActionFailure kind = EActionFailure::failed;
    const auto kindIt = value.find("kind");
    const QString kindText = kindIt == value.end() ? QStringLiteral("null") : textForm(*kindIt);
    for (auto member : enumMembers<EActionFailure>()) {
        if (wireCode(member) == kindText) {
            kind = member;
            break;
        }
    }

    // A missing message and an explicit null both end as the text "null".
    const auto messageIt = value.find("message");
    const QString message = messageIt == value.end() ? QStringLiteral("null") : textForm(*messageIt);

    std::optional<QString> hint;
    // A hint that is there is a text; null is no text either.
    if (const auto it = value.find("hint"); it != value.end()) {
        if (!it->is_string())
            throw std::invalid_argument("The hint of an operation error is not a text");
        hint = QString::fromStdString(it->get<std::string>());
    }

    // A time that is no text or does not parse is dropped, and the rest of the record is kept.
    std::optional<QDateTime> retryAfter;
    if (const auto it = value.find("retryAfter"); it != value.end() && it->is_string()) {
        const auto moment = QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
        if (moment.isValid())
            retryAfter = moment;
    }

    std::vector<nlohmann::ordered_json> choices;
    // Keeps the objects in their order and skips other entries.
    if (const auto it = value.find("choices"); it != value.end() && it->is_array()) {
        for (const auto &choice : *it)
            if (choice.is_object())
                choices.push_back(choice);
    }
    return OperationError(kind, message, hint, retryAfter, std::move(choices));
}

namespace {

OperationError fromSourceError(const SourceError &error)
{
    switch (error.kind()) {
    // A source that names no wait is given 60 seconds. The record holds a moment instead of a
    // span, so it stays right however late the caller reads it.
    case StoreFailure::limited: {
        const auto wait = error.retryAfter().value_or(std::chrono::seconds(60));
        return OperationError(EActionFailure::limited, error.message(),
                              QStringLiteral("The data source limits requests for now: try again after retryAfter."),
                              appClock().now().addMSecs(wait.count()));
    }
    case StoreFailure::badKey:
        return OperationError(EActionFailure::badKey, error.message(),
                              QStringLiteral("The source of data does not take its key: the user "
                                             "puts it right in Settings \u2192 Data sources."));
    case StoreFailure::unusable:
        return OperationError(EActionFailure::unusable, error.message(),
                              QStringLiteral("No module is chosen for this operation of the store, or the one chosen "
                                             "cannot be asked as it is set up: the user puts it right in Settings "
                                             "\u2192 Data sources. source_info tells which module does what."));
    case StoreFailure::offline:
        return OperationError(EActionFailure::offline, error.message(),
                              QStringLiteral("No connection: try again later."));
    // This kind and unreadable carry no hint, so operationErrorToJson writes no "hint" key for
    // them.
    case StoreFailure::notFound:
        return OperationError(EActionFailure::notFound, error.message());
    case StoreFailure::unreadable:
        return OperationError(EActionFailure::unreadable, error.message());
    // Leaves the switch for the return below, which passes on the source's message without a hint.
    case StoreFailure::failed:
        break;
    }
    return OperationError(EActionFailure::failed, error.message());
}

// The text depends on the kind alone, except for tooLarge, which also shows the actual size and
// the limit.
QString keywordFileText(const KeywordFileException &error)
{
    switch (error.kind()) {
    case EKeywordFileTrouble::empty:
        return QStringLiteral("The file holds no keywords.");
    case EKeywordFileTrouble::encoding:
        return QStringLiteral("The file is not in a text encoding that can be read.");
    case EKeywordFileTrouble::json:
        return QStringLiteral("The file is not a keyword list in JSON.");
    case EKeywordFileTrouble::tooLarge:
        return QStringLiteral("The list takes %1: a keyword list may take at most %2.")
            .arg(keywordFileSizeText(error.size()), keywordFileSizeText(maxKeywordFileBytes));
    case EKeywordFileTrouble::notAFile:
        return QStringLiteral("This is no file to read: a folder, a device or a pipe.");
    case EKeywordFileTrouble::markup:
        return QStringLiteral("The file is XML or HTML, not a table of keywords.");
    }
    // Reached only by a kind without a case above; the message is then empty, so a new kind needs
    // its own case. The same holds for backupText.
    return {};
}

QString backupText(EBackupTrouble kind)
{
    switch (kind) {
    case EBackupTrouble::broken:
        return QStringLiteral("The backup file is damaged.");
    case EBackupTrouble::newer:
        return QStringLiteral("The backup was made by a newer version of Quorvel.");
    case EBackupTrouble::notOurs:
        return QStringLiteral("The file is not a Quorvel backup.");
    }
    return {};
}

} // namespace

// dynamic_cast also matches classes derived from the one named, so a type must be tested before
// its base or its own branch is never reached.
OperationError toOperationError(const std::exception &failure)
{
    // Already in the common form: copied whole, so its hint, retryAfter and choices survive.
    if (auto error = dynamic_cast<const OperationError *>(&failure))
        return *error;
    if (auto error = dynamic_cast<const SourceError *>(&failure))
        return fromSourceError(*error);
    if (auto error = dynamic_cast<const KeywordFileException *>(&failure))
        return OperationError(EActionFailure::unreadable, keywordFileText(*error));
    if (auto error = dynamic_cast<const BackupFormatException *>(&failure))
        return OperationError(EActionFailure::unreadable, backupText(error->kind()));
    // The number is part of the text and is not read from the exception, so it has to be kept in
    // step with the queue's limit.
    if (dynamic_cast<const TaskQueueFullError *>(&failure))
        return OperationError(EActionFailure::busy, QStringLiteral("Ten tasks are already waiting or running."),
                              QStringLiteral("Wait for a task to end (tasks_wait), then call again."));
    if (dynamic_cast<const TaskStoppedError *>(&failure))
        return OperationError(EActionFailure::stopped, QStringLiteral("The task was stopped."));
    if (auto error = dynamic_cast<const FileSystemError *>(&failure)) {
        QString message = error->message();
        if (!error->path().isEmpty())
            message += QStringLiteral(": ") + error->path();
        // Only system code 2 is told apart, as notFound; other codes become failed.
        return OperationError(error->osCode() == 2 ? EActionFailure::notFound : EActionFailure::failed, message);
    }
    // what() is read as UTF-8, the encoding toStdString() produces.
    return OperationError(EActionFailure::failed, QString::fromUtf8(failure.what()));
}

OperationError toOperationError(std::exception_ptr failure)
{
    // An exception_ptr gives no direct access to what it holds, so it is rethrown and caught by
    // reference, which keeps the dynamic type for the casts. A null pointer, or a thrown value not
    // derived from std::exception such as an int, falls through to "Unknown failure".
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return toOperationError(error);
    } catch (...) {
    }
    return OperationError(EActionFailure::failed, QStringLiteral("Unknown failure"));
}

// Carries no retryAfter, since waiting changes nothing until the user changes the setting.
OperationError aiTurnedOffError()
{
    return OperationError(EActionFailure::invalid, QStringLiteral("AI is switched off in Quorvel."),
                          QStringLiteral("The user turns the AI of Quorvel on in its settings."));
}

} // namespace quorvel
