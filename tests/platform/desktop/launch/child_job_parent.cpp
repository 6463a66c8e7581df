// Starts one child job running the given command, prints the child's process
// id and waits: the test kills this program and checks the child went with it.
// With --quit-after-start it quits its event loop at once and returns, leaving
// the job object alive on purpose, as an app that ends without tidying up.
#include "platform/desktop/launch/child_job.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool quitAfterStart = !arguments.isEmpty() && arguments.front() == "--quit-after-start";
    if (quitAfterStart)
        arguments.removeFirst();
    if (arguments.isEmpty())
        return 2;
    auto *job = new quorvel::launch::ChildJob; // never deleted: the app's end must do it
    const QString program = arguments.takeFirst();
    if (!job->start(program, arguments, QString(), QProcessEnvironment::systemEnvironment()))
        return 3;
    std::printf("%lld\n", static_cast<long long>(job->processId()));
    std::fflush(stdout);
    if (quitAfterStart)
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    return app.exec();
}
