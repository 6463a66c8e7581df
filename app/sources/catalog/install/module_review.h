#pragma once

// The AI's reading of a downloaded module: what its code does beyond what its
// description declares. The files are read as text only; nothing of them runs.

#include "app/core/records/ai_json_request.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/enums.h"
#include "app/files/archive/module_archive.h"
#include "app/sources/modules/module_manifest.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// The most text the AI reads of one module; a module holding more is not checked.
inline constexpr qint64 kModuleReviewTextLimit = 256 * 1024;

// The kinds a finding may have, as in "catalog.findings.*".
const QStringList &moduleFindingKinds();

// How a review ended.
QUORVEL_ENUM(ModuleReviewOutcome,
             checked, // the AI answered: risk and findings hold
             sameFiles, // an update without changed files: the installed version's check stays
             noAi, // no AI connected for the smart role
             tooBig, // more text than the AI reads whole
             unreadable, // the answer does not fit the schema or the module
             failed, // the AI did not answer
             stopped) // the user stopped it

struct ModuleFinding
{
    QString kind; // one of moduleFindingKinds()
    QString file; // a file of the module, or empty for the module as a whole
    QString text;
    bool operator==(const ModuleFinding &) const = default;
};

struct ModuleReview
{
    ModuleReviewOutcome outcome = ModuleReviewOutcome::noAi;
    std::optional<ECodeRisk> risk; // when checked (or kept)
    std::optional<QDateTime> checkedAt; // when checked (or kept)
    QString summary; // the AI's own words, when checked
    std::vector<ModuleFinding> findings; // the AI's, then one per binary file
    QString note; // the user's text of an outcome other than checked: "catalog.unchecked…"
    bool isChecked() const { return risk.has_value(); }
    bool operator==(const ModuleReview &) const = default;
};

// The AI as the review needs it, handed in by the app: whether the smart role is
// ready, and its ask of a JSON answer (failures are thrown with a message; a
// cancelled ask throws too).
struct ModuleReviewAi
{
    std::function<bool()> ready;
    std::function<QCoro::Task<nlohmann::ordered_json>(AiJsonRequest, std::shared_ptr<CancelToken>)> ask;
    // The AI is set but names no model: nothing is asked, the note says what to choose.
    std::function<bool()> lacksModel;
};

// The question to the smart role: the manifest and every text file, binaries by name.
AiJsonRequest moduleReviewRequest(const ModuleManifest &manifest, const std::vector<archive::ArchiveFileInfo> &files);
// The schema the answer must fit.
nlohmann::ordered_json moduleReviewSchema();

// The answer read against the schema and the module's files; throws
// std::invalid_argument saying what does not fit.
ModuleReview readModuleReviewAnswer(const nlohmann::ordered_json &answer,
                                    const std::vector<archive::ArchiveFileInfo> &files, const QDateTime &checkedAt);

// Asks the AI about the module; never throws: each way it ends is an outcome.
// Binary files become findings of the kind "binary" in every outcome.
QCoro::Task<ModuleReview> reviewModule(ModuleReviewAi ai, ModuleManifest manifest,
                                       std::vector<archive::ArchiveFileInfo> files, std::shared_ptr<CancelToken> cancel,
                                       std::function<QDateTime()> now);

// "1.2 MB", "12 KB", "800 B".
QString moduleSizeText(qint64 bytes);

} // namespace quorvel
