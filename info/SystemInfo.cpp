/*
 * Looks up the Windows system-information program in the registry and starts it. A registered
 * program path ends the search whether or not it starts; the shared-tools folder is read just when
 * that value is absent.
 */
#include "info/SystemInfo.h"

#include "app/MessageBox.h"
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace Info {

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

void startSysInfo(SystemInfoPlatform &platform, App::MessageBoxInterface &box)
{
    using Platform::RegistryRoot;
    const Platform::RegistryValue own =
        platform.registry.getKeyValue(RegistryRoot::LocalMachine, kMsinfoKey, kMsinfoPathValue);
    if (own.found) {
        if (!platform.launcher.start(own.text))
            box.tell(kSysInfoUnavailable);
        return;
    }
    const Platform::RegistryValue folder =
        platform.registry.getKeyValue(RegistryRoot::LocalMachine, kSharedToolsKey, kSharedToolsValue);
    if (folder.found) {
        // The folder and the file name joined with the system's separator (a backslash on Windows).
        const QString program = folder.text + QDir::separator() + kMsinfoProgram;
        // A missing file is not handed to the launcher; it falls through to the message below, as
        // a failed start does.
        if (platform.fileExists(program) && platform.launcher.start(program))
            return;
    }
    box.tell(kSysInfoUnavailable);
}

} // namespace Info
