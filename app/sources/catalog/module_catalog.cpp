#include "app/sources/catalog/module_catalog.h"

#include "app/sources/catalog/catalog_errors.h"
#include "app/sources/catalog/github_answers.h"
#include "app/sources/catalog/module_entry.h"
#include "app/sources/modules/manifest_file.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/json/bounded_json.h"

#include <set>

namespace quorvel {

namespace {

constexpr const char *rawAccept = "application/vnd.github.raw";

QString segment(const QString &part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// Owner and name checked again before they enter an address, whoever made the record.
RepoName nameOf(const CatalogRepo &repo)
{
    const std::optional<RepoName> name = parseRepoFullName(repo.owner + QLatin1Char('/') + repo.name);
    if (!name)
        throw catalogUnreadable();
    return *name;
}

// Owner and name enter the address only when GitHub could have made them; no
// repository has any other name, so none is asked for.
QString repoPath(const RepoName &name, const QString &rest = QString())
{
    if (!parseRepoFullName(name.fullName()))
        throw GithubNotFound(catalogNotFound(name.fullName()).message());
    QString path = QStringLiteral("repos/") + segment(name.owner) + QLatin1Char('/') + segment(name.name);
    if (!rest.isEmpty())
        path += QLatin1Char('/') + rest;
    return path;
}

QList<std::pair<QString, QString>> refQuery(const QString &ref)
{
    if (ref.isEmpty())
        return {};
    return {{QStringLiteral("ref"), ref}};
}

// The bytes as text; a cut at the cap may split a character, which is dropped.
QString textOfCut(QByteArray bytes, bool cut)
{
    if (cut) {
        qsizetype lead = bytes.size();
        for (int back = 0; back < 4 && lead > 0; ++back) {
            const auto byte = static_cast<unsigned char>(bytes[lead - 1]);
            --lead;
            if ((byte & 0xC0) != 0x80) {
                const int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
                if (bytes.size() - lead < length)
                    bytes.truncate(lead);
                break;
            }
        }
    }
    return QString::fromUtf8(bytes);
}

bool holdsFile(const std::vector<CatalogFile> &files, const char *name)
{
    const QString wanted = QString::fromLatin1(name);
    return std::any_of(files.begin(), files.end(),
                       [&](const CatalogFile &file) { return !file.folder && file.path == wanted; });
}

} // namespace

ModuleCatalog::ModuleCatalog(QNetworkAccessManager &network, QUrl apiBase, QObject *parent)
    : QObject(parent)
    , m_transport(network)
    , m_apiBase(std::move(apiBase))
{}

QUrl ModuleCatalog::apiAddress(const QString &path, const QList<std::pair<QString, QString>> &query) const
{
    QUrl address = m_apiBase;
    QString base = address.path(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    address.setPath(base + QLatin1Char('/') + path, QUrl::TolerantMode);
    QStringList items;
    for (const auto &[key, value] : query)
        items.append(segment(key) + QLatin1Char('=') + segment(value));
    address.setQuery(items.isEmpty() ? QString() : items.join(QLatin1Char('&')), QUrl::TolerantMode);
    return address;
}

QCoro::Task<nlohmann::ordered_json> ModuleCatalog::getJson(QUrl address, CatalogRequestNumber number)
{
    const GithubAnswer answer = co_await m_transport.get(std::move(address), answerCap, number);
    try {
        co_return parseBoundedJson(answer.body, answerCap);
    } catch (const BoundedJsonError &) {
        throw catalogUnreadable();
    }
}

QUrl ModuleCatalog::searchAddress(const QString &text, int page) const
{
    const QString query = (text.simplified() + QLatin1String(" topic:") + QLatin1String(catalogTopic)).trimmed();
    return apiAddress(QStringLiteral("search/repositories"),
                      {{QStringLiteral("q"), query},
                       {QStringLiteral("per_page"), QString::number(searchPageSize)},
                       {QStringLiteral("page"), QString::number(page)}});
}

QCoro::Task<CatalogSearchPage> ModuleCatalog::search(QString text, int page, std::vector<TrustedRepo> trusted,
                                                     CatalogRequestNumber number)
{
    CatalogSearchPage result;
    result.page = std::clamp(page, 1, maxSearchPages);
    std::set<qint64> trustedIds;
    for (const TrustedRepo &repo : trusted)
        trustedIds.insert(repo.id);
    if (result.page == 1) {
        for (const TrustedRepo &repo : trusted) {
            try {
                result.repos.push_back(co_await repoByNumber(repo.id, number));
            } catch (const CatalogError &error) {
                result.trustedFailures.append(texts::currentTranslations().catalog().trustedUnreachable(
                    {.name = repo.name, .error = catalogErrorText(error)}));
            }
        }
    }
    const QUrl address = searchAddress(text, result.page);
    const auto json = co_await getJson(address, number);
    const SearchAnswer answer = searchAnswerFromJson(json);
    for (const CatalogRepo &repo : answer.repos)
        if (!trustedIds.contains(repo.id))
            result.repos.push_back(repo);
    const qint64 reachable = std::min<qint64>(answer.totalCount, 1000);
    result.more = result.page < maxSearchPages && qint64(result.page) * searchPageSize < reachable;
    co_return result;
}

QCoro::Task<CatalogRepo> ModuleCatalog::repoByNumber(qint64 id, CatalogRequestNumber number)
{
    try {
        co_return repoFromJson(
            co_await getJson(apiAddress(QStringLiteral("repositories/") + QString::number(id)), number));
    } catch (const GithubNotFound &) {
        throw GithubNotFound(catalogNotFound(QLatin1Char('#') + QString::number(id)).message());
    }
}

QCoro::Task<CatalogRepo> ModuleCatalog::repoByName(RepoName name, CatalogRequestNumber number)
{
    try {
        co_return repoFromJson(co_await getJson(apiAddress(repoPath(name)), number));
    } catch (const GithubNotFound &) {
        throw GithubNotFound(catalogNotFound(name.fullName()).message());
    }
}

QCoro::Task<QString> ModuleCatalog::commitOf(RepoName name, QString ref, CatalogRequestNumber number)
{
    const auto json = co_await getJson(apiAddress(repoPath(name, QStringLiteral("commits/") + segment(ref))), number);
    co_return commitFromJson(json).first;
}

QCoro::Task<CatalogVersion> ModuleCatalog::latestVersion(CatalogRepo repo, CatalogRequestNumber number)
{
    const RepoName name = nameOf(repo);
    std::optional<nlohmann::ordered_json> release;
    try {
        release = co_await getJson(apiAddress(repoPath(name, QStringLiteral("releases/latest"))), number);
    } catch (const GithubNotFound &) {
        // No release: the version is the default branch's head.
    }
    if (release) {
        CatalogVersion version = versionFromRelease(*release, [&](const QString &tag) {
            return apiAddress(repoPath(name, QStringLiteral("zipball/") + segment(tag)));
        });
        version.commit = co_await commitOf(name, version.tag, number);
        co_return version;
    }
    const auto head = commitFromJson(
        co_await getJson(apiAddress(repoPath(name, QStringLiteral("commits/") + segment(repo.defaultBranch))), number));
    CatalogVersion version;
    version.tag = repo.defaultBranch;
    version.commit = head.first;
    version.publishedAt = head.second;
    version.release = false;
    version.zipball = apiAddress(repoPath(name, QStringLiteral("zipball/") + head.first));
    co_return version;
}

QCoro::Task<std::optional<QString>> ModuleCatalog::readme(RepoName name, QString ref, CatalogRequestNumber number,
                                                          bool *cut)
{
    GithubAnswer answer;
    try {
        answer = co_await m_transport.get(apiAddress(repoPath(name, QStringLiteral("readme")), refQuery(ref)),
                                          readmeCap, number, rawAccept, GithubTransport::OverCap::cut);
    } catch (const GithubNotFound &) {
        co_return std::nullopt;
    }
    if (cut)
        *cut = answer.cut;
    co_return textOfCut(std::move(answer.body), answer.cut);
}

QCoro::Task<std::vector<CatalogFile>> ModuleCatalog::topFiles(RepoName name, QString ref, CatalogRequestNumber number)
{
    co_return filesFromContents(
        co_await getJson(apiAddress(repoPath(name, QStringLiteral("contents")), refQuery(ref)), number));
}

QCoro::Task<QByteArray> ModuleCatalog::fileBytes(RepoName name, QString path, QString ref, qint64 capBytes,
                                                 CatalogRequestNumber number)
{
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts.append(segment(part));
    const GithubAnswer answer = co_await m_transport.get(
        apiAddress(repoPath(name, QStringLiteral("contents/") + parts.join(QLatin1Char('/'))), refQuery(ref)), capBytes,
        number, rawAccept);
    co_return answer.body;
}

QCoro::Task<CatalogCard> ModuleCatalog::card(CatalogRepo repo, CatalogRequestNumber number)
{
    const RepoName name = nameOf(repo);
    CatalogCard card;
    card.repo = repo;
    card.version = co_await latestVersion(repo, number);
    const QString ref = card.version->commit;
    try {
        card.readme = co_await readme(name, ref, number, &card.readmeCut);
    } catch (const CatalogError &error) {
        card.readmeError = catalogErrorText(error);
    }
    card.files = co_await topFiles(name, ref, number);
    co_await readKind(card, number);
    co_return card;
}

QCoro::Task<CatalogCard> ModuleCatalog::identity(CatalogRepo repo, QString known, CatalogRequestNumber number)
{
    CatalogCard card;
    card.repo = repo;
    card.version = co_await latestVersion(repo, number);
    if (!known.isEmpty() && card.version->commit == known)
        co_return card;
    card.files = co_await topFiles(nameOf(repo), card.version->commit, number);
    co_await readKind(card, number);
    co_return card;
}

QCoro::Task<void> ModuleCatalog::readKind(CatalogCard &card, CatalogRequestNumber number)
{
    const RepoName name = nameOf(card.repo);
    const QString ref = card.version->commit;
    if (holdsFile(card.files, manifestFileName)) {
        card.kind = CatalogEntryKind::module;
        const QString file = QString::fromLatin1(manifestFileName);
        const QByteArray bytes = co_await fileBytes(name, file, ref, maxManifestBytes, number);
        try {
            card.manifest = readModuleManifest(parseBoundedJson(bytes, maxManifestBytes));
        } catch (const BoundedJsonError &error) {
            card.manifestError = file + QStringLiteral(" is not JSON: ") + error.message();
        } catch (const ManifestError &error) {
            card.manifestError = file + QStringLiteral(": ") + error.text();
        }
    } else if (holdsFile(card.files, formulaFileName)) {
        card.kind = CatalogEntryKind::formula;
        const QString file = QString::fromLatin1(formulaFileName);
        const QByteArray bytes = co_await fileBytes(name, file, ref, maxManifestBytes, number);
        try {
            card.formula = newFormulaFromFile(parseBoundedJson(bytes, maxManifestBytes), QString());
        } catch (const BoundedJsonError &error) {
            card.manifestError = file + QStringLiteral(" is not JSON: ") + error.message();
        } catch (const ManifestError &error) {
            card.manifestError = file + QStringLiteral(": ") + error.text();
        }
    }
}

QCoro::Task<QByteArray> ModuleCatalog::downloadZipball(CatalogVersion version, CatalogRequestNumber number,
                                                       qint64 capBytes)
{
    const GithubAnswer answer = co_await m_transport.get(version.zipball, capBytes, number, "*/*");
    co_return answer.body;
}

} // namespace quorvel
