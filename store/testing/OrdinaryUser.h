#pragma once

#include <functional>
#include <string>

namespace TestSupport {

// Runs check as a user without special rights (nobody, in a child process) where the test runs as
// root, whom no permission stops, so that a folder's permissions mean to it what they mean to a
// clerk; elsewhere runs it as it is. Returns what check returned. POSIX only.
std::string asOrdinaryUser(const std::function<std::string()> &check);

} // namespace TestSupport
