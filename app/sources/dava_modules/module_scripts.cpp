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

[[noreturn]] void refuseTooBig()
{
    throw ModuleScriptsError(moduleText("errors.modules.tooBig", {{QStringLiteral("megabytes"), 1}}));
}

// The script's text, when it can fit in `room` more UTF-16 code units. A code unit takes
// at most three bytes of UTF-8, so a file is read no further than three bytes for each
// unit of room and one more: a huge file is refused without being read whole.
QString readScript(const QString &path, const QString &relative, qsizetype room)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ModuleScriptsError(
            moduleText("errors.modules.unreadable",
                       {{QStringLiteral("path"), relative}, {QStringLiteral("error"), file.errorString()}}));
    const qint64 mostBytes = 3 * qint64(room);
    const QByteArray bytes = file.read(mostBytes + 1);
    if (bytes.size() > mostBytes)
        refuseTooBig();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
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
        QString text = readScript(path, relative, moduleScriptsLimit - total);
        total += text.size();
        if (total > moduleScriptsLimit)
            refuseTooBig();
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
