#pragma once

#include <QString>

#include <memory>

namespace Platform {

// Starts another program in a normal window that takes the focus, without waiting for it.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // False when the program cannot be started (missing, not executable, refused).
    virtual bool start(const QString &program) = 0;
};

// Starts programs through the operating system.
std::unique_ptr<ProgramLauncher> systemLauncher();

} // namespace Platform
