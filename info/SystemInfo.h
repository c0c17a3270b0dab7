#pragma once

#include <QString>

#include <functional>

namespace App {
class MessageBoxInterface;
} // namespace App
namespace Platform {
class ProgramLauncher;
class Registry;
} // namespace Platform

namespace Info {

// Where the system-information program is registered.
inline const QString kMsinfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString kMsinfoPathValue = QStringLiteral("PATH");
inline const QString kSharedToolsKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString kSharedToolsValue = QStringLiteral("MSINFO");
inline const QString kMsinfoProgram = QStringLiteral("MSINFO32.EXE");
inline const QString kSysInfoUnavailable =
    QStringLiteral("Сведения о системе сейчас недоступны: на этом компьютере не найдена программа «Сведения о системе» "
                   "(msinfo32).");

// What starting the system-information program needs of the platform.
struct SystemInfoPlatform {
    Platform::Registry &registry;
    Platform::ProgramLauncher &launcher;
    std::function<bool(const QString &path)> fileExists;
};

// The file test of the program's platform.
bool fileExists(const QString &path);

// StartSysInfo: starts the program the registry names (its own path first, else MSINFO32.EXE in
// the shared-tools folder when that file exists). When neither is registered or the start fails,
// the one message kSysInfoUnavailable appears; nothing else is ever reported.
void startSysInfo(SystemInfoPlatform &platform, App::MessageBoxInterface &box);

} // namespace Info
