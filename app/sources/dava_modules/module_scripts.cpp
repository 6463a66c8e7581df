#include "app/sources/dava_modules/module_scripts.h"

#include "app/sources/calls/module_texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>

namespace quorvel {

ModuleScriptsError::ModuleScriptsError(QString message)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
{}

namespace {

bool isHidden(const QString &relative)
{
    for (const QString &segment : relative.split(u'/')) {
        if (segment.startsWith(u'.'))
            return true;
    }
    return false;
}

QString readScript(const QString &path, const QString &relative)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ModuleScriptsError(
            moduleText("errors.modules.unreadable",
                       {{QStringLiteral("path"), relative}, {QStringLiteral("error"), file.errorString()}}));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(file.readAll());
    // A script that is not UTF-8 would run with replacement characters in its texts.
    if (decoder.hasError())
        throw ModuleScriptsError(
            moduleText("errors.modules.unreadable",
                       {{QStringLiteral("path"), relative}, {QStringLiteral("error"), QStringLiteral("not UTF-8")}}));
    return text;
}

} // namespace

std::map<QString, QString> collectModuleScripts(const QString &folder, const QString &mainScript)
{
    const QDir root(folder);
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    std::map<QString, QString> scripts;
    qsizetype total = 0;
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString relative = root.relativeFilePath(path);
        if (!relative.endsWith(QLatin1String(".ht")) || isHidden(relative))
            continue;
        QString text = readScript(path, relative);
        total += text.size();
        if (total > moduleScriptsLimit)
            throw ModuleScriptsError(moduleText("errors.modules.tooBig", {{QStringLiteral("megabytes"), 1}}));
        scripts.emplace(relative, std::move(text));
    }
    // Manifests written on Windows may separate folders with a backslash.
    QString main = mainScript;
    main.replace(u'\\', u'/');
    if (!scripts.contains(main))
        throw ModuleScriptsError(moduleText("errors.modules.noMain", {{QStringLiteral("path"), mainScript}}));
    return scripts;
}

} // namespace quorvel
