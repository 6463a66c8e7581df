#pragma once

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/catalog_types.h"
#include "app/sources/catalog/github_names.h"
#include "app/sources/catalog/github_transport.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace quorvel {

// The topic that makes a repository a candidate of the catalog.
inline constexpr const char *catalogTopic = "quorvel-module";

// One page of a search, trusted repositories first on the first page.
struct CatalogSearchPage
{
    std::vector<CatalogRepo> repos;
    int page = 1;
    bool more = false; // a further page can be asked for
    // One "catalog.trustedUnreachable" text for each trusted repository that did not read.
    QStringList trustedFailures;
};

// A file or folder at a repository's top.
struct CatalogFile
{
    QString path;
    qint64 size = 0;
    bool folder = false;
    bool operator==(const CatalogFile &) const = default;
};

// What the catalog shows of one repository: its README as plain text, its files,
// its version and what its manifest says it is.
struct CatalogCard
{
    CatalogRepo repo;
    std::optional<QString> readme; // none when the repository has no README
    bool readmeCut = false; // longer than the cap: only its start is kept
    std::optional<QString> readmeError; // the README did not load
    std::vector<CatalogFile> files;
    std::optional<CatalogVersion> version;
    CatalogEntryKind kind = CatalogEntryKind::notModule;
    std::optional<ModuleManifest> manifest;
    std::optional<Formula> formula;
    // Why the manifest (or formula file) does not read, when it does not.
    std::optional<QString> manifestError;
};

// The GitHub client of the module catalog. Every read answers a CatalogError with
// the user's text or CatalogAborted; the REST address is the preference
// "githubApiUrl" (set by the caller).
class ModuleCatalog : public QObject
{
    Q_OBJECT
public:
    static constexpr int searchPageSize = 30;
    // GitHub gives at most the first thousand results of a search.
    static constexpr int maxSearchPages = 1000 / searchPageSize + 1;
    static constexpr qint64 answerCap = 4 * 1024 * 1024;
    static constexpr qint64 readmeCap = 512 * 1024;
    static constexpr qint64 zipballCap = 32 * 1024 * 1024;

    ModuleCatalog(QNetworkAccessManager &network, QUrl apiBase, QObject *parent = nullptr);

    const QUrl &apiBase() const { return m_apiBase; }
    void setApiBase(QUrl apiBase) { m_apiBase = std::move(apiBase); }
    GithubTransport &transport() { return m_transport; }
    CatalogRequestNumber newRequestNumber() { return m_transport.newRequestNumber(); }
    void abortRequests(CatalogRequestNumber number) { m_transport.abortRequests(number); }
    void close() { m_transport.close(); }

    // search/repositories for the text with the catalog's topic. On the first page
    // the trusted repositories are read by number and put first (a search hit of
    // theirs is not repeated); one that fails gives a text and the rest shows.
    QCoro::Task<CatalogSearchPage> search(QString text, int page, std::vector<TrustedRepo> trusted,
                                          CatalogRequestNumber number = 0);
    // repositories/{id}: the repository of the number, whatever it is called now.
    QCoro::Task<CatalogRepo> repoByNumber(qint64 id, CatalogRequestNumber number = 0);
    QCoro::Task<CatalogRepo> repoByName(RepoName name, CatalogRequestNumber number = 0);
    // The latest release (its tag, its commit, its zipball), else the head of the
    // default branch.
    QCoro::Task<CatalogVersion> latestVersion(CatalogRepo repo, CatalogRequestNumber number = 0);
    // The commit a branch, tag or commit name stands for.
    QCoro::Task<QString> commitOf(RepoName name, QString ref, CatalogRequestNumber number = 0);
    // The README as text, cut at readmeCap; none when the repository has none.
    QCoro::Task<std::optional<QString>> readme(RepoName name, QString ref, CatalogRequestNumber number = 0,
                                               bool *cut = nullptr);
    // The files and folders at the repository's top at `ref`.
    QCoro::Task<std::vector<CatalogFile>> topFiles(RepoName name, QString ref, CatalogRequestNumber number = 0);
    // One file's bytes at `ref`, at most capBytes ("catalog.errors.tooBig" past it).
    QCoro::Task<QByteArray> fileBytes(RepoName name, QString path, QString ref, qint64 capBytes,
                                      CatalogRequestNumber number = 0);
    // README, files, version and manifest of the repository; a README that fails
    // is noted on the card, the rest fails the whole.
    QCoro::Task<CatalogCard> card(CatalogRepo repo, CatalogRequestNumber number = 0);
    // What the repository is at its latest version, as the card reads it but without
    // the README: its version, files, kind and manifest (or formula). `known` is the
    // commit whose reading the caller holds already: at that commit nothing more is read
    // and the card answers with the version only.
    QCoro::Task<CatalogCard> identity(CatalogRepo repo, QString known, CatalogRequestNumber number = 0);
    // The version's zipball, into memory; refused past zipballCap before it is
    // read whole ("catalog.errors.tooBig").
    QCoro::Task<QByteArray> downloadZipball(CatalogVersion version, CatalogRequestNumber number = 0,
                                            qint64 capBytes = zipballCap);

    // The address of a path below the REST address, with a query.
    QUrl apiAddress(const QString &path,
                    const QList<std::pair<QString, QString>> &query = QList<std::pair<QString, QString>>()) const;

private:
    QUrl searchAddress(const QString &text, int page) const;
    QCoro::Task<nlohmann::ordered_json> getJson(QUrl address, CatalogRequestNumber number);
    // The kind, manifest or formula of the card's files at the card's version.
    QCoro::Task<void> readKind(CatalogCard &card, CatalogRequestNumber number);

    GithubTransport m_transport;
    QUrl m_apiBase;
};

} // namespace quorvel
