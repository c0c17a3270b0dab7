#pragma once

// The store raises the one error type of every layer; Store::Error and Store::ErrorNumber name it
// for the store's callers. New code includes core/Error.h and writes Errors::Error.
#include "errors/Error.h"
#include "errors/Language.h"

namespace Store {
using Error = Errors::Error;
namespace ErrorNumber = Errors::ErrorNumber;
using Errors::inRunLanguage;
} // namespace Store
