#pragma once

// Installing a version of a catalog module: its archive is unpacked into
// "Modules/<id>.part" on a worker, its manifest read, its code read by the AI, and
// only on the user's confirmation is the installed folder swapped for it and the
// settings saved. Nothing of the download runs, loads or is imported before that.

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/catalog_types.h"
#include "app/sources/catalog/install/module_review.h"
#include "app/sources/catalog/install/module_update.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class SettingsStore;

// The most a version's archive may weigh; a larger one is not read.
inline constexpr qint64 kModuleArchiveSizeLimit = qint64(32) << 20;

// What the worker makes of a version's archive: its files unpacked into the
// ".part" folder (removed again on a failure or a stop) and, for an update,
// compared with the installed folder.
struct UnpackedVersion
{
    std::vector<archive::ArchiveFileInfo> files;
    std::optional<ModuleFileChanges> changes;
    QString error; // the user's text; empty when it worked
};
UnpackedVersion unpackModuleVersion(QByteArray zipball, QString partFolder, std::optional<QString> installedFolder,
                                    std::shared_ptr<std::atomic_bool> stopped);

QUORVEL_ENUM(InstallPhase, idle,
             download, // the dialog fetches the archive (before the installer takes it)
             unpack, // the archive goes to the ".part" folder
             review, // the AI reads the code
             confirm, // waits for the user's word: confirm() or cancel()
             install, // the swap and the settings save
             done,
             refused, // the trust rules forbid it; see verdict and hint
             failed, // see error; the installed module is as it was
             cancelled)

// What the trust rules make of a review.
QUORVEL_ENUM(InstallVerdict,
             allowed, // normal risk, or a module without code
             trustedHigh, // high risk, allowed as the repository is trusted
             trustedUnchecked, // not checked, allowed as the repository is trusted
             refusedHigh, refusedUnchecked)

// Whether the module brings code that runs on this computer: a Dava script, a
// program, or an MCP server started by a command.
bool moduleHasCode(const ModuleManifest &manifest);

InstallVerdict installVerdict(bool hasCode, bool trusted, const ModuleReview &review);
// "catalog.refusedHigh" and the like; empty for allowed.
QString installVerdictText(InstallVerdict verdict);
bool isRefusal(InstallVerdict verdict);

struct ModuleInstallServices
{
    SettingsStore *settings = nullptr;
    ModuleReviewAi ai;
    QString modulesFolder; // the app's module folder
    std::function<QDateTime()> now;
    qint64 archiveLimit = kModuleArchiveSizeLimit;
};

// Where an install stands, for the dialog.
struct ModuleInstallState
{
    InstallPhase phase = InstallPhase::idle;
    ModuleEntry entry;
    CatalogVersion version;
    std::optional<ModuleManifest> manifest; // read from the ".part" folder
    std::optional<InstalledModule> previous; // the installed module of the repository, for an update
    std::optional<ModuleFileChanges> changes; // for an update
    ModuleReview review;
    std::optional<InstallVerdict> verdict;
    QString verdictText; // "catalog.refusedHigh", "catalog.trustedHigh", "catalog.sameFiles"…
    QString hint; // "catalog.refusedHint" with a refusal
    QString error; // in failed: what went wrong
    // In failed: whether the same install may work when tried again (a folder held by
    // another program, a save that failed); a refused archive or manifest never does.
    bool retryable = false;
    std::optional<InstalledModule> installed; // in done: the record saved
    bool isUpdate() const { return previous.has_value(); }
};

// One install, from the archive's bytes to the saved settings. Owned by its dialog;
// destroyed before the end it removes the ".part" folder.
class ModuleInstaller : public QObject
{
    Q_OBJECT

public:
    explicit ModuleInstaller(ModuleInstallServices services, QObject *parent = nullptr);
    ~ModuleInstaller() override;

    const ModuleInstallState &state() const { return m_state; }
    InstallPhase phase() const { return m_state.phase; }
    // The dialog marks its own download; from idle only.
    void markDownloading(const ModuleEntry &entry, const CatalogVersion &version);

    // Unpacks, reads and reviews the version; ends in confirm, refused, failed or
    // cancelled. Once per installer.
    QCoro::Task<void> prepare(ModuleEntry entry, CatalogVersion version, QByteArray zipball);
    // The user's yes, in confirm: the old folder moved aside, the new one in its
    // place, the settings saved; ends in done, or in failed with everything as before.
    QCoro::Task<void> confirm();
    // The user's stop or no, before the swap: ends in cancelled, the ".part" folder
    // removed. Nothing once the swap has begun or the install has ended.
    void cancel();

signals:
    void phaseChanged(quorvel::InstallPhase phase);

private:
    void setPhase(InstallPhase phase);
    void fail(const QString &error, bool retryable = false);
    void end(InstallPhase phase);
    QCoro::Task<void> prepareSteps(QByteArray zipball);

    ModuleInstallServices m_services;
    ModuleInstallState m_state;
    std::shared_ptr<CancelToken> m_cancel = std::make_shared<CancelToken>();
    std::shared_ptr<std::atomic_bool> m_stopped; // the worker's stop
    QString m_partFolder;
};

// Adds the formula of a formula repository at once, without a check, through the
// numbers' save (handed in by the app). Gives the formula saved; throws
// archive::CatalogError for an entry without a formula, and as the save does.
using CatalogFormulaSave = std::function<QCoro::Task<void>(Formula formula)>;
QCoro::Task<Formula> addCatalogFormula(CatalogFormulaSave save, ModuleEntry entry);

// The container's way to a fresh installer, and to a formula repository's formula.
class ModuleInstallUseCase
{
public:
    ModuleInstallUseCase(ModuleInstallServices services, CatalogFormulaSave saveFormula)
        : m_services(std::move(services))
        , m_saveFormula(std::move(saveFormula))
    {}
    std::unique_ptr<ModuleInstaller> installer(QObject *parent = nullptr) const
    {
        return std::make_unique<ModuleInstaller>(m_services, parent);
    }
    QCoro::Task<Formula> addFormula(ModuleEntry entry) const
    {
        return addCatalogFormula(m_saveFormula, std::move(entry));
    }

private:
    ModuleInstallServices m_services;
    CatalogFormulaSave m_saveFormula;
};

} // namespace quorvel
