/*
 * Installs a catalog version in two halves with the user's word between them. prepare() unpacks
 * the downloaded archive on a worker thread into the ".part" folder, reads the manifest, has new
 * content reviewed and stops at the confirm phase, or ends as failed, refused or cancelled.
 * confirm() swaps the folders by renames, saves the settings and puts the old folder back when a
 * step fails. m_state carries the results across, and its phase decides which calls take effect.
 * The installer may be deleted during an await, so its coroutines test a QPointer before touching
 * members again.
 */
#include "app/sources/catalog/install/module_install.h"

#include "app/core/settings/settings_store.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/catalog/module_entry.h"
#include "app/sources/catalog/install/module_folder.h"
#include "app/sources/catalog/install/module_install_trust.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace quorvel {
namespace {

const QString kManifestFile = QStringLiteral("quorvel-module.json");

// The id the ".part" folder is named by before the version's own manifest is read.
QString partIdOf(const ModuleEntry &entry, const std::optional<InstalledModule> &previous)
{
    if (previous)
        return previous->id;
    if (entry.manifest)
        return entry.manifest->id;
    if (entry.second)
        return entry.second->id;
    return entry.repo.name;
}

QString lockedText(const QString &path)
{
    return moduleText("catalog.errors.locked", {{QStringLiteral("path"), QDir::toNativeSeparators(path)}});
}

} // namespace

// Runs on a worker thread and gets values and a shared flag, not the installer, which may be gone
// before it ends. Exceptions come back as text in the result.
UnpackedVersion unpackModuleVersion(QByteArray zipball, QString partFolder, std::optional<QString> installedFolder,
                                    std::shared_ptr<std::atomic_bool> stopped)
{
    UnpackedVersion result;
    try {
        const archive::ByteSpan bytes(reinterpret_cast<const archive::Byte *>(zipball.constData()),
                                      std::size_t(zipball.size()));
        const std::vector<archive::ModuleArchiveFile> files = archive::unpackModuleArchive(bytes);
        if (*stopped)
            return result;
        writeModuleFiles(partFolder, files);
        if (installedFolder)
            result.changes = moduleFileChanges(readModuleFiles(*installedFolder), files);
        result.files.reserve(files.size());
        for (const auto &[content, info] : files)
            result.files.push_back(info);
    } catch (const archive::CatalogError &error) {
        result.error = QString::fromStdString(error.message());
    } catch (const std::exception &error) {
        result.error =
            moduleText("catalog.errors.archive", {{QStringLiteral("error"), QString::fromUtf8(error.what())}});
    }
    // A stop or an error leaves no half-written folder behind, even when the installer was
    // destroyed meanwhile.
    if (*stopped || !result.error.isEmpty())
        removeModuleFolder(partFolder);
    return result;
}

bool moduleHasCode(const ModuleManifest &manifest)
{
    switch (manifest.run.kind) {
    case EModuleKind::dava:
    case EModuleKind::program:
        return true;
    // An mcp module counts as code only when it names a command to run.
    case EModuleKind::mcp:
        return !manifest.run.command.isEmpty();
    }
    // A kind outside the cases above counts as code, the stricter answer.
    return true;
}

InstallVerdict installVerdict(bool hasCode, bool trusted, const ModuleReview &review)
{
    // The order decides: a completed check without high risk allows, a module without code is then
    // allowed whatever the check says, and trust matters only for what is left. Code at high risk
    // from an untrusted repository gives refusedHigh; unchecked code without that risk gives
    // refusedUnchecked; trust turns these into trustedHigh and trustedUnchecked.
    const bool high = review.risk == ECodeRisk::high;
    if (review.isChecked() && !high)
        return InstallVerdict::allowed;
    if (!hasCode)
        return InstallVerdict::allowed;
    if (trusted)
        return high ? InstallVerdict::trustedHigh : InstallVerdict::trustedUnchecked;
    return high ? InstallVerdict::refusedHigh : InstallVerdict::refusedUnchecked;
}

bool isRefusal(InstallVerdict verdict)
{
    return verdict == InstallVerdict::refusedHigh || verdict == InstallVerdict::refusedUnchecked;
}

QString installVerdictText(InstallVerdict verdict)
{
    switch (verdict) {
    case InstallVerdict::allowed:
        return {};
    case InstallVerdict::trustedHigh:
        return moduleText("catalog.trustedHigh");
    case InstallVerdict::trustedUnchecked:
        return moduleText("catalog.trustedUnchecked");
    case InstallVerdict::refusedHigh:
        return moduleText("catalog.refusedHigh");
    case InstallVerdict::refusedUnchecked:
        return moduleText("catalog.refusedUnchecked");
    }
    return {};
}

ModuleInstaller::ModuleInstaller(ModuleInstallServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTimeUtc(); };
}

ModuleInstaller::~ModuleInstaller()
{
    m_cancel->cancel();
    if (m_stopped)
        *m_stopped = true;
    // During unpack the worker may still be writing, so the folder is left to it; it removes the
    // folder when it finds the flag set. Once confirm() awaits the save, m_partFolder is empty and
    // the module's new folder is not touched.
    if (!m_partFolder.isEmpty() && m_state.phase != InstallPhase::unpack)
        removeModuleFolder(m_partFolder);
}

void ModuleInstaller::setPhase(InstallPhase phase)
{
    if (m_state.phase == phase)
        return;
    // Stored before the signal, so a slot that reads the state finds the new phase; callers fill
    // in the other fields first.
    m_state.phase = phase;
    emit phaseChanged(phase);
}

void ModuleInstaller::end(InstallPhase phase)
{
    if (!m_partFolder.isEmpty())
        removeModuleFolder(m_partFolder);
    setPhase(phase);
}

void ModuleInstaller::fail(const QString &error, bool retryable)
{
    m_state.error = error;
    m_state.retryable = retryable;
    end(InstallPhase::failed);
}

void ModuleInstaller::markDownloading(const ModuleEntry &entry, const CatalogVersion &version)
{
    if (m_state.phase != InstallPhase::idle)
        return;
    m_state.entry = entry;
    m_state.version = version;
    setPhase(InstallPhase::download);
}

void ModuleInstaller::cancel()
{
    switch (m_state.phase) {
    // No step is running in these phases, so the install ends here at once.
    case InstallPhase::idle:
    case InstallPhase::download:
    case InstallPhase::confirm:
        m_cancel->cancel();
        end(InstallPhase::cancelled);
        break;
    case InstallPhase::unpack:
    case InstallPhase::review:
        // The running step sees the stop and ends the install.
        m_cancel->cancel();
        if (m_stopped)
            *m_stopped = true;
        break;
    // Once the swap has begun it runs to its end; a finished install ignores the cancel.
    default:
        break;
    }
}

QCoro::Task<void> ModuleInstaller::prepare(ModuleEntry entry, CatalogVersion version, QByteArray zipball)
{
    // An install runs once: after it has left idle and download, a further call does nothing.
    if (m_state.phase != InstallPhase::idle && m_state.phase != InstallPhase::download)
        co_return;
    m_state.entry = std::move(entry);
    m_state.version = std::move(version);
    QPointer<ModuleInstaller> alive(this);
    auto steps = prepareSteps(std::move(zipball));
    co_await steps;
    // A stop that came while the last step ran.
    if (alive && m_cancel->isCancelled() && m_state.phase != InstallPhase::cancelled &&
        m_state.phase != InstallPhase::failed && m_state.phase != InstallPhase::refused)
        end(InstallPhase::cancelled);
}

QCoro::Task<void> ModuleInstaller::prepareSteps(QByteArray zipball)
{
    QPointer<ModuleInstaller> alive(this);
    const AppSettings settings = m_services.settings->current();
    m_state.previous = installedModuleOfRepo(settings, m_state.entry.repo.id);
    if (zipball.size() > m_services.archiveLimit) {
        // The shift gives whole megabytes for the text: 52428800 >> 20 is 50.
        fail(moduleText("catalog.errors.tooBig", {{QStringLiteral("megabytes"), m_services.archiveLimit >> 20}}));
        co_return;
    }
    // This id becomes part of a path that is cleared and written, so it must pass the name test
    // before the version's manifest can be read.
    const QString partId = partIdOf(m_state.entry, m_state.previous);
    if (!isSafeModuleFolderName(partId)) {
        fail(moduleText("catalog.notInstallable"));
        co_return;
    }
    m_partFolder = modulePartFolder(m_services.modulesFolder, partId);
    setPhase(InstallPhase::unpack);
    m_stopped = std::make_shared<std::atomic_bool>(false);
    std::optional<QString> installedFolder;
    if (m_state.previous)
        installedFolder = m_state.previous->path;
    QFuture<UnpackedVersion> unpacking =
        QtConcurrent::run(&unpackModuleVersion, std::move(zipball), m_partFolder, installedFolder, m_stopped);
    const UnpackedVersion unpacked = co_await unpacking;
    if (!alive)
        co_return;
    // Tested before the result: a stopped worker can return with neither files nor error, which
    // would look like a version without a manifest.
    if (m_cancel->isCancelled()) {
        end(InstallPhase::cancelled);
        co_return;
    }
    if (!unpacked.error.isEmpty()) {
        fail(unpacked.error);
        co_return;
    }

    // The manifest is read as data; nothing of the folder runs.
    if (!QFileInfo(QDir(m_partFolder).filePath(kManifestFile)).isFile()) {
        fail(moduleText("catalog.notModuleAt", {{QStringLiteral("version"), m_state.version.tag}}));
        co_return;
    }
    try {
        m_state.manifest = readModuleFolder(m_partFolder);
    } catch (const ModuleLoadError &error) {
        fail(error.message());
        co_return;
    }
    const ModuleManifest &manifest = *m_state.manifest;
    // Folder and settings record go by the id, so an update must keep it: with notes installed, a
    // new manifest that says notes2 is refused.
    if (m_state.previous && manifest.id != m_state.previous->id) {
        m_state.verdictText =
            moduleText("catalog.otherId",
                       {{QStringLiteral("newId"), manifest.id}, {QStringLiteral("oldId"), m_state.previous->id}});
        end(InstallPhase::refused);
        co_return;
    }
    // A first install must not take over an id that a module from elsewhere already holds.
    if (!m_state.previous) {
        for (const InstalledModule &installed : settings.modules) {
            if (installed.id == manifest.id) {
                fail(moduleText("errors.modules.taken",
                                {{QStringLiteral("name"), manifest.name}, {QStringLiteral("path"), installed.path}}));
                co_return;
            }
        }
    }
    // Tested again because the part folder may have been named by a different id, while confirm()
    // builds its paths from this one.
    if (!isSafeModuleFolderName(manifest.id)) {
        fail(moduleText("catalog.notInstallable"));
        co_return;
    }
    m_state.changes = unpacked.changes;

    if (m_state.changes && m_state.changes->isEmpty()) {
        // Nothing new to read: the check of the installed version stays.
        m_state.review.outcome = ModuleReviewOutcome::sameFiles;
        // Files are compared only for an update, so previous is set here. The stored risk still
        // counts: unchanged code recorded as high is judged again below by the present trust.
        if (m_state.previous->origin) {
            m_state.review.risk = m_state.previous->origin->risk;
            m_state.review.checkedAt = m_state.previous->origin->checkedAt;
        }
        m_state.review.note = moduleText("catalog.sameFiles");
    } else {
        setPhase(InstallPhase::review);
        auto reviewing = reviewModule(m_services.ai, manifest, unpacked.files, m_cancel, m_services.now);
        ModuleReview review = co_await reviewing;
        if (!alive)
            co_return;
        if (review.outcome == ModuleReviewOutcome::stopped || m_cancel->isCancelled()) {
            end(InstallPhase::cancelled);
            co_return;
        }
        m_state.review = std::move(review);
    }

    // The settings are read anew, so trust given or withdrawn during the review counts.
    const bool trusted = isTrustedRepo(m_services.settings->current(), m_state.entry.repo.id);
    const InstallVerdict verdict = installVerdict(moduleHasCode(manifest), trusted, m_state.review);
    m_state.verdict = verdict;
    m_state.verdictText = installVerdictText(verdict);
    if (isRefusal(verdict)) {
        m_state.hint = moduleText("catalog.refusedHint");
        end(InstallPhase::refused);
        co_return;
    }
    if (m_state.verdictText.isEmpty() && m_state.review.outcome == ModuleReviewOutcome::sameFiles)
        m_state.verdictText = m_state.review.note;
    setPhase(InstallPhase::confirm);
}

QCoro::Task<void> ModuleInstaller::confirm()
{
    if (m_state.phase != InstallPhase::confirm)
        co_return;
    QPointer<ModuleInstaller> alive(this);
    // Set before the first await, which turns a second confirm() into a no-op.
    setPhase(InstallPhase::install);
    // Copied, because m_state may be gone when the save returns.
    const ModuleManifest manifest = *m_state.manifest;
    const QString target = moduleInstallFolder(m_services.modulesFolder, manifest.id);
    const QString aside = moduleAsideFolder(m_services.modulesFolder, manifest.id);
    // A leftover ".old" folder would block the rename below.
    if (!removeModuleFolder(aside)) {
        fail(lockedText(aside), true);
        co_return;
    }
    // Looks at the disk and not at previous, so a folder of this name that the settings don't know
    // is also set aside, and restored on failure.
    const bool hadFolder = QFileInfo::exists(target);
    if (hadFolder && !QDir().rename(target, aside)) {
        fail(lockedText(target), true);
        co_return;
    }
    auto putBack = [&] {
        if (hadFolder) {
            removeModuleFolder(target);
            QDir().rename(aside, target);
        }
    };
    if (!QDir().rename(m_partFolder, target)) {
        putBack();
        fail(lockedText(target), true);
        co_return;
    }
    m_partFolder.clear(); // it is the module's folder now

    const QDateTime now = m_services.now();
    GithubModuleSource origin;
    origin.repoId = m_state.entry.repo.id;
    origin.repo = m_state.entry.repo.fullName;
    origin.page = m_state.entry.repo.page.toString();
    origin.commit = m_state.version.commit;
    origin.installedAt = now;
    origin.risk = m_state.review.risk;
    origin.checkedAt = m_state.review.checkedAt;
    InstalledModule record{manifest.id, target, {}, origin};
    // An update carries over the stored keys; the rest of the record is new.
    if (m_state.previous)
        record.keys = m_state.previous->keys;

    QString failure;
    try {
        // Built on the current settings, not on those prepare() saw, so changes made while the
        // user decided are kept.
        const AppSettings next = settingsWithModule(m_services.settings->current(), record, manifest, now);
        co_await m_services.settings->saveSettings(next);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        // An empty text would be taken for success below.
        if (failure.isEmpty())
            failure = moduleText("catalog.notInstallable");
    }
    // The folders are put right even when the dialog went during the save.
    if (!failure.isEmpty()) {
        if (hadFolder)
            putBack();
        else
            removeModuleFolder(target);
        if (alive)
            fail(failure, true);
        co_return;
    }
    // The old version is given up only after the settings are saved; until then it can be put
    // back.
    if (hadFolder)
        removeModuleFolder(aside);
    if (!alive)
        co_return;
    // Filled before the phase changes, so a slot that hears of done can read it.
    m_state.installed = record;
    end(InstallPhase::done);
}

QCoro::Task<Formula> addCatalogFormula(CatalogFormulaSave save, ModuleEntry entry)
{
    if (entry.kind != CatalogEntryKind::formula || !entry.formula)
        throw archive::CatalogError(moduleText("catalog.notModule").toStdString());
    Formula formula = *entry.formula;
    // A fresh id keeps this copy apart from the catalog's formula and from earlier copies of it.
    formula.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto saving = save(formula);
    co_await saving;
    co_return formula;
}

} // namespace quorvel
