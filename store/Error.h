#pragma once

// The store raises the one error type of every layer; Store::Error and Store::ErrorNumber name it
// for the store's callers. New code includes core/Error.h and writes Core::Error.
#include "core/Error.h"

namespace Store {
using Error = Core::Error;
namespace ErrorNumber = Core::ErrorNumber;
} // namespace Store
