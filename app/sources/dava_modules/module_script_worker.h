#pragma once

#include "platform/dava/error.h"
#include "platform/worker/message_port.h"

#include <QString>

#include <map>

namespace quorvel {

// The start message of a module's worker: where to send, its scripts by
// relative path, and the one it starts in.
worker::Message moduleWorkerStart(const worker::SendPort &app, const std::map<QString, QString> &scripts,
                                  const QString &mainScript);

// The worker's entry: loads the scripts beside the two fixed ones, says
// "ready" (or "broken"), then answers each "call" with "done" or "failed".
void runnerMain(const worker::Message &start);

// An interpreter error as the module's author reads it: "src/shop.ht:12: message".
QString runnerErrorText(const dava::Error &error);

// The fixed scripts every module sees first.
QString moduleBindingsScript();
QString modulePreludeScript();

} // namespace quorvel
