#include "platform/ProgramLauncher.h"

#include <QProcess>
#include <QStringList>

namespace Platform {

namespace {
// A detached process gets a normal window and the focus on every system the program runs on.
class DetachedLauncher : public ProgramLauncher {
public:
    bool start(const QString &program) override { return QProcess::startDetached(program, QStringList()); }
};
} // namespace

std::unique_ptr<ProgramLauncher> systemLauncher()
{
    return std::make_unique<DetachedLauncher>();
}

} // namespace Platform
