// The module's exceptions: lumvera.LumveraError and the classes that derive
// from it and from the Python error a user expects of each kind of failure,
// so that `except ValueError` and `except lumvera.LumveraError` both work.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "lumvera/status.h"

namespace lumvera {

// Makes the classes and adds them to the module; once, at import.
void AddErrorClasses(pybind11::module_& module);

// The class a failure of this kind raises: LumveraValueError for BAD_INPUT,
// LumveraFileNotFoundError for NOT_FOUND, LumveraMemoryError for
// OUT_OF_MEMORY, LumveraInternalError for INTERNAL, KeyboardInterrupt for
// STOPPED (what Ctrl-C gives).
pybind11::handle ErrorClass(StatusCode code);

// Raises the failure with its message as the exception's text.
[[noreturn]] void RaiseStatus(const Status& status);
// The same, with `cause` (an exception already fetched) as its __cause__.
[[noreturn]] void RaiseStatusFrom(const Status& status, pybind11::error_already_set& cause);
// A wrong value the module itself finds (LumveraValueError), and a wrong type
// of argument (LumveraTypeError).
[[noreturn]] void RaiseValueError(const std::string& message);
[[noreturn]] void RaiseTypeError(const std::string& message);

// A text from the engine as a Python str: bytes that are not UTF-8 (a file
// name, a word of a file) are shown escaped rather than refused.
pybind11::str MessageText(const std::string& text);

}  // namespace lumvera
