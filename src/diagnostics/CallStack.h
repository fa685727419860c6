#pragma once

#include <QStringList>

#include <exception>

// Call stacks as the C library prints them, one frame a line, innermost first.
namespace CallStack {

// The stack at the point of the call, without the frames of this function and skip more.
QStringList current(int skip = 0);
// The stack recorded when the exception was thrown; empty when it was not recorded here.
QStringList ofException(const std::exception_ptr &exception);

} // namespace CallStack
