// An app library for the engine tests: it answers "echo" on the channel "test/app"
// with its argument, and "arguments" with the entry-point arguments it was given.

#include "platform/engine/engine_host.h"
#include "platform/engine/method_channel.h"

#include <QLabel>

using namespace quorvel::engine;

extern "C" __attribute__((visibility("default"))) void quorvelAppMain(EngineHost *host)
{
    static MethodChannel channel(host->messenger(), "test/app");
    const std::vector<std::string> arguments = host->arguments();
    channel.setMethodCallHandler([arguments](const MethodCall &call, MethodResult result) {
        if (call.method == "echo") {
            result.success(call.arguments);
        } else if (call.method == "arguments") {
            EncodableList list;
            for (const auto &argument : arguments)
                list.emplace_back(argument);
            result.success(EncodableValue(list));
        } else {
            result.notImplemented();
        }
    });
    auto *label = new QLabel(QStringLiteral("test app"));
    label->setObjectName(QStringLiteral("testAppRoot"));
    host->setRootWidget(label);
}
