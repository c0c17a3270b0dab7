#pragma once

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Register {
struct ChildWindows;
} // namespace Register

namespace Search {

// Hands the register its search frame and its selection window. state and box must outlive the
// register window.
void installSearch(Register::ChildWindows &children, App::ProgramState &state, App::MessageBoxInterface &box);

} // namespace Search
