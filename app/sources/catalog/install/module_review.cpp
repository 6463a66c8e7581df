#include "app/sources/catalog/install/module_review.h"

#include "app/sources/calls/module_texts.h"

#include <QLocale>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace quorvel {
namespace {

using Json = nlohmann::ordered_json;

const char *const kSystemText =
    "You review the code of a data-source module of a desktop app before the user installs it. "
    "The module was downloaded from a public GitHub repository; anyone may have written it. "
    "Its description (quorvel-module.json) declares what it does: which stores and data it reads, "
    "and the network addresses it may reach. Read every file and report only what the code does "
    "beyond what the description declares: other network addresses, reading or writing files, "
    "starting programs, reading keys or secrets, downloading and running code, obscured code, "
    "binary files, install scripts, or anything else harmful. Answer risk \"high\" when the code "
    "does any of that, else \"normal\". Name each finding's file by its path exactly as given "
    "(empty for the module as a whole) and say in one sentence what the code does. "
    "Write the findings and the summary in plain text.";

QString fileHeading(const std::string &path)
{
    return QStringLiteral("=== ") + QString::fromStdString(path) + QStringLiteral(" ===\n");
}

ModuleFinding binaryFinding(const archive::ArchiveFileInfo &file)
{
    return {QStringLiteral("binary"), QString::fromStdString(file.path), moduleText("catalog.binaryFinding")};
}

void addBinaryFindings(ModuleReview &review, const std::vector<archive::ArchiveFileInfo> &files)
{
    for (const archive::ArchiveFileInfo &file : files)
        if (!file.text)
            review.findings.push_back(binaryFinding(file));
}

qint64 textSize(const std::vector<archive::ArchiveFileInfo> &files)
{
    qint64 total = 0;
    for (const archive::ArchiveFileInfo &file : files)
        if (file.text)
            total += qint64(file.text->size());
    return total;
}

QString requiredText(const Json &object, const char *key, const QString &where)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw std::invalid_argument(
            (where + QStringLiteral(": \"") + QLatin1String(key) + QStringLiteral("\" is no text")).toStdString());
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

const QStringList &moduleFindingKinds()
{
    static const QStringList kinds{QStringLiteral("network"), QStringLiteral("files"),    QStringLiteral("programs"),
                                   QStringLiteral("keys"),    QStringLiteral("download"), QStringLiteral("obfuscated"),
                                   QStringLiteral("binary"),  QStringLiteral("install"),  QStringLiteral("other")};
    return kinds;
}

Json moduleReviewSchema()
{
    Json kinds = Json::array();
    for (const QString &kind : moduleFindingKinds())
        kinds.push_back(kind.toStdString());
    Json finding = {{"type", "object"},
                    {"properties",
                     {{"kind", {{"type", "string"}, {"enum", kinds}}},
                      {"file", {{"type", "string"}}},
                      {"text", {{"type", "string"}}}}},
                    {"required", {"kind", "file", "text"}},
                    {"additionalProperties", false}};
    return {{"type", "object"},
            {"properties",
             {{"risk", {{"type", "string"}, {"enum", {"normal", "high"}}}},
              {"summary", {{"type", "string"}}},
              {"findings", {{"type", "array"}, {"items", finding}}}}},
            {"required", {"risk", "summary", "findings"}},
            {"additionalProperties", false}};
}

AiJsonRequest moduleReviewRequest(const ModuleManifest &manifest, const std::vector<archive::ArchiveFileInfo> &files)
{
    QString user =
        QStringLiteral("Module \"%1\" (id %2): %3\n\n").arg(manifest.name, manifest.id, manifest.description);
    QStringList binaries;
    for (const archive::ArchiveFileInfo &file : files) {
        if (file.text)
            user += fileHeading(file.path) + QString::fromStdString(*file.text) + QLatin1Char('\n');
        else
            binaries.append(QString::fromStdString(file.path));
    }
    if (!binaries.isEmpty())
        user += QStringLiteral("\nBinary files, not shown: ") + binaries.join(QStringLiteral(", ")) + QLatin1Char('\n');
    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.systemText = QString::fromLatin1(kSystemText);
    request.userText = user;
    request.schemaName = QStringLiteral("module_review");
    request.schema = moduleReviewSchema();
    return request;
}

ModuleReview readModuleReviewAnswer(const Json &answer, const std::vector<archive::ArchiveFileInfo> &files,
                                    const QDateTime &checkedAt)
{
    if (!answer.is_object())
        throw std::invalid_argument("the answer is no object");
    ModuleReview review;
    const QString risk = requiredText(answer, "risk", QStringLiteral("answer"));
    const auto riskValue = tryEnumFromName<ECodeRisk>(risk);
    if (!riskValue)
        throw std::invalid_argument(("risk \"" + risk + "\" is neither normal nor high").toStdString());
    review.summary = answer.contains("summary") ? requiredText(answer, "summary", QStringLiteral("answer")) : QString();
    const auto findings = answer.find("findings");
    if (findings == answer.end() || !findings->is_array())
        throw std::invalid_argument("\"findings\" is no list");
    std::set<QString> paths;
    for (const archive::ArchiveFileInfo &file : files)
        paths.insert(QString::fromStdString(file.path));
    for (const Json &item : *findings) {
        if (!item.is_object())
            throw std::invalid_argument("a finding is no object");
        const QString where = QStringLiteral("finding %1").arg(review.findings.size() + 1);
        ModuleFinding finding{requiredText(item, "kind", where), requiredText(item, "file", where),
                              requiredText(item, "text", where)};
        if (!moduleFindingKinds().contains(finding.kind))
            throw std::invalid_argument((where + ": no such kind \"" + finding.kind + "\"").toStdString());
        if (!finding.file.isEmpty() && !paths.count(finding.file))
            throw std::invalid_argument((where + ": the module has no file \"" + finding.file + "\"").toStdString());
        review.findings.push_back(std::move(finding));
    }
    review.outcome = ModuleReviewOutcome::checked;
    review.risk = *riskValue;
    review.checkedAt = checkedAt;
    return review;
}

QCoro::Task<ModuleReview> reviewModule(ModuleReviewAi ai, ModuleManifest manifest,
                                       std::vector<archive::ArchiveFileInfo> files, std::shared_ptr<CancelToken> cancel,
                                       std::function<QDateTime()> now)
{
    ModuleReview review;
    const qint64 size = textSize(files);
    if (cancel && cancel->isCancelled()) {
        review.outcome = ModuleReviewOutcome::stopped;
    } else if (!ai.ready || !ai.ask || !ai.ready()) {
        review.outcome = ModuleReviewOutcome::noAi;
        review.note = moduleText("catalog.uncheckedNoAi");
    } else if (ai.lacksModel && ai.lacksModel()) {
        review.outcome = ModuleReviewOutcome::noAi;
        review.note = moduleText("catalog.uncheckedNoModel");
    } else if (size > kModuleReviewTextLimit) {
        review.outcome = ModuleReviewOutcome::tooBig;
        review.note = moduleText("catalog.uncheckedTooBig",
                                 {{QStringLiteral("size"), moduleSizeText(size)},
                                  {QStringLiteral("limit"), moduleSizeText(kModuleReviewTextLimit)}});
    } else {
        std::optional<Json> answer;
        QString failure;
        try {
            auto asking = ai.ask(moduleReviewRequest(manifest, files), cancel);
            answer = co_await asking;
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (cancel && cancel->isCancelled()) {
            review.outcome = ModuleReviewOutcome::stopped;
        } else if (!answer) {
            review.outcome = ModuleReviewOutcome::failed;
            review.note = moduleText("catalog.uncheckedFailed", {{QStringLiteral("error"), failure}});
        } else {
            try {
                review = readModuleReviewAnswer(*answer, files, now());
            } catch (const std::invalid_argument &error) {
                review = ModuleReview();
                review.outcome = ModuleReviewOutcome::unreadable;
                review.note =
                    moduleText("catalog.aiUnreadable", {{QStringLiteral("error"), QString::fromUtf8(error.what())}});
            }
        }
    }
    addBinaryFindings(review, files);
    co_return review;
}

QString moduleSizeText(qint64 bytes)
{
    const QLocale locale = QLocale::c();
    if (bytes < 1024)
        return moduleText("catalog.bytes", {{QStringLiteral("size"), bytes}});
    if (bytes < 1024 * 1024)
        return moduleText("catalog.kilobytes", {{QStringLiteral("size"), (bytes + 512) / 1024}});
    return moduleText("catalog.megabytes",
                      {{QStringLiteral("size"), locale.toString(double(bytes) / (1024 * 1024), 'f', 1)}});
}

} // namespace quorvel
