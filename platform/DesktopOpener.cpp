#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Platform {

bool openThrough(const QString &opener, const QString &path, std::function<void(bool shown)> ended)
{
    // The opener may run the application in its own process and live as long as it does; it is
    // not owned by any window, so closing one (or the program) never ends the application. Its
    // output goes where the program's goes, and it reads nothing: no pipe ties it to us.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, ended = std::move(ended)](int exitCode, QProcess::ExitStatus status) {
                         if (ended)
                             ended(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    process->start(opener, {path});
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

bool openWithDesktop(const QString &path, std::function<void()> refused)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt hands the file to xdg-open and reports success as soon as it starts, whether or not any
    // application shows the file; running it here lets its exit status be heard.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return openThrough(xdgOpen, path, [refused = std::move(refused)](bool shown) {
            if (!shown && refused)
                refused();
        });
#else
    Q_UNUSED(refused);
#endif
    // Elsewhere the system answers at once whether an application took the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Platform
