// Starts one child job running the given command, prints the child's process
// id and waits: the test kills this program and checks the child went with it.
#include "platform/desktop/launch/child_job.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    quorvel::launch::ChildJob job;
    const QString program = arguments.takeFirst();
    if (!job.start(program, arguments, QString(), QProcessEnvironment::systemEnvironment()))
        return 3;
    std::printf("%lld\n", static_cast<long long>(job.processId()));
    std::fflush(stdout);
    return app.exec();
}
