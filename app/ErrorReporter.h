#pragma once

#include "app/MessageBox.h"
#include "store/Error.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>

namespace App {

struct ProgramState;

// The source of a refused server login as start-up reports it: its message names the desk's
// server account, not the workgroup's.
inline const QString kServerLoginSource = QStringLiteral("Kerlan.Server");

// The text and icon the error reporter chooses for an error number; description and source are
// those of the error being handled.
QString myErrorText(std::int32_t number, const QString &description, const QString &source);
MsgIcon myErrorIcon(std::int32_t number);

// The error reporter: shows the message classified by errNum for the current error, with an OK
// button and the product title.
void MyError(MessageBoxInterface &box, const std::int32_t &errNum, const Store::Error &current);

// The message several routines build themselves: number, description and source, separated by
// single blanks.
QString plainErrorText(const Store::Error &error);

// Whatever was thrown, as the one error type: foreign exceptions keep their text.
Store::Error currentError(std::exception_ptr thrown);

using FailureHandler = std::function<void(const Store::Error &)>;
using Step = std::function<void()>;

// Runs one piece of work under a handler: a failure goes to onFailure and is not passed on.
// Returns whether the work completed.
bool runGuarded(const Step &work, const FailureHandler &onFailure);

// Runs each step under one handler and resumes with the next when one fails.
void runEachStep(const FailureHandler &onFailure, std::initializer_list<Step> steps);

// The handler of the routines that report through MyError: MyError shows the error, classified by
// its own number.
FailureHandler reportThroughMyError(ProgramState &state, MessageBoxInterface &box);

// A handler that shows plainErrorText in an OK box with the given icon.
FailureHandler reportPlain(MessageBoxInterface &box, MsgIcon icon = MsgIcon::None);

// A handler that ignores the failure.
FailureHandler ignoreFailure();

} // namespace App
