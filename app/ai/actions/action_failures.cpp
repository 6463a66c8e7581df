/*
 * Turns a caught exception into the OperationError that an agent reads. A few exception types are
 * matched first and get a failure kind with a text of the current language, two of them through
 * helpers that choose the text by the kind of trouble. All the rest pass on to toOperationError.
 */
#include "app/ai/actions/action_failures.h"

#include "app/core/util/failures.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

QString keywordFileText(const texts::Translations &texts, const KeywordFileException &error)
{
    switch (error.kind()) {
    case EKeywordFileTrouble::empty:
        return texts.exchange().import().empty();
    case EKeywordFileTrouble::encoding:
        return texts.exchange().import().encoding();
    case EKeywordFileTrouble::tooLarge:
        // Both sizes go through the same formatter, so the reader can compare the file with the
        // limit.
        return texts.exchange().import().tooLarge(
            {keywordFileSizeText(error.size()), keywordFileSizeText(maxKeywordFileBytes)});
    case EKeywordFileTrouble::notAFile:
        return texts.exchange().import().notAFile();
    case EKeywordFileTrouble::markup:
        return texts.exchange().import().markup();
    // Leaves the switch for the return below, which also covers a value outside the enumerators.
    case EKeywordFileTrouble::json:
        break;
    }
    return texts.exchange().import().json();
}

QString backupText(const texts::Translations &texts, EBackupTrouble kind)
{
    switch (kind) {
    case EBackupTrouble::notOurs:
        return texts.settings().data().notOurs();
    case EBackupTrouble::newer:
        return texts.settings().data().newer();
    case EBackupTrouble::broken:
        break;
    }
    return texts.settings().data().broken();
}

} // namespace

OperationError actionFailureOf(std::exception_ptr failure)
{
    const texts::Translations &texts = texts::currentTranslations();
    try {
        // Rethrowing is the way to get at the type behind the pointer. A null pointer must not be
        // rethrown, so it skips to the last return.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const KeywordFileException &error) {
        return OperationError(EActionFailure::unreadable, keywordFileText(texts, error));
    } catch (const BackupFormatException &error) {
        return OperationError(EActionFailure::unreadable, backupText(texts, error.kind()));
    } catch (const TaskQueueFullError &) {
        return OperationError(EActionFailure::busy, texts.tasks().queueFull(),
                              QStringLiteral("Wait for a task to end (tasks_wait), then call again."));
    } catch (const ExportCancelled &) {
        return OperationError(EActionFailure::stopped, texts.agent().stopped());
    } catch (...) {
    }
    // Reached for a null pointer and for types swallowed by the empty catch; the pointer still
    // holds the exception, so nothing is lost.
    return toOperationError(failure);
}

} // namespace quorvel
