#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace quorvel::test {

// Posts the JSON to a fixture server on 127.0.0.1 and waits for it to close the
// connection. Blocking on purpose: the test's event loop takes no part in it.
void postToLoopback(int port, const QByteArray &path, const QJsonObject &value);

} // namespace quorvel::test
