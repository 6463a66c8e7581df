#pragma once

#include "app/files/io/byte_types.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace quorvel::archive::test {

// A scratch folder in which the reference tools make and check archives.
class ToolFolder
{
public:
    ToolFolder();
    QString path(const QString &name = {}) const;
    // Writes a file (creating folders on the way).
    void write(const QString &name, const ByteList &bytes) const;
    void write(const QString &name, const std::string &text) const;
    ByteList read(const QString &name) const;
    // Runs a program in the folder; gives its exit code (-1 when it did not run).
    // Standard input is fed from `input` when given.
    int run(const QString &program, const QStringList &args, const ByteList *input = nullptr, QByteArray *out = nullptr,
            QByteArray *err = nullptr) const;
    // Runs a shell command line in the folder.
    int shell(const QString &command, QByteArray *out = nullptr) const;

private:
    QTemporaryDir m_dir;
};

bool haveTool(const QString &program);

ByteList randomBytes(std::size_t n, unsigned seed);
// Readable, repetitive text of about n bytes.
ByteList textBytes(std::size_t n, unsigned seed = 1);
ByteList bytesOfText(const std::string &text);
std::string textOf(const ByteList &bytes);
std::string textOf(ByteSpan bytes);

} // namespace quorvel::archive::test
