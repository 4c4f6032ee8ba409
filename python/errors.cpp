// The module's exception classes, made once at import and kept for the life
// of the process (as CPython keeps its own).
#include "python/errors.h"

namespace py = pybind11;

namespace lumvera {

namespace {

// The module's exception classes, null until AddErrorClasses fills them; each holds the reference
// PyErr_NewExceptionWithDoc returned, and none is ever released.
struct ErrorClasses {
  PyObject* base = nullptr;
  PyObject* value = nullptr;
  PyObject* type = nullptr;
  PyObject* file_not_found = nullptr;
  PyObject* memory = nullptr;
  PyObject* internal = nullptr;
};

ErrorClasses classes;

PyObject* NewClass(py::module_& module, const char* name, const char* doc, py::tuple bases) {
  const std::string qualified = std::string("lumvera.") + name;
  // The dotted name gives the class "lumvera" as its __module__ and the part after the dot as its
  // __name__.
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), /*dict=*/nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.add_object(name, py::handle(type));
  return type;
}

// A class deriving from LumveraError and from the builtin a user would catch.
PyObject* NewKind(py::module_& module, const char* name, const char* doc, PyObject* builtin) {
  // Reads classes.base, so it works only once the base class has been made.
  return NewClass(module, name, doc, py::make_tuple(py::handle(classes.base), py::handle(builtin)));
}

[[noreturn]] void Raise(PyObject* type, const std::string& message) {
  // Sets the Python error indicator, then throws; pybind11 turns error_already_set back into that
  // exception at the call boundary.
  PyErr_SetObject(type, MessageText(message).ptr());
  throw py::error_already_set();
}

}  // namespace

void AddErrorClasses(py::module_& module) {
  // The base must come first: every NewKind below derives from it.
  classes.base = NewClass(module, "LumveraError",
                          "Every error the module raises for its own reasons; each also derives "
                          "from the Python error of its kind.",
                          py::make_tuple(py::handle(PyExc_Exception)));
  classes.value = NewKind(module, "LumveraValueError",
                          "Input the engine cannot use as given: a directive it would not "
                          "understand, a face naming a vertex that is not there, a material the "
                          "light model does not define, a sun below the horizon.",
                          PyExc_ValueError);
  classes.type = NewKind(module, "LumveraTypeError",
                         "An argument of the wrong type: a float for a number of threads, a "
                         "string for an array.",
                         PyExc_TypeError);
  classes.file_not_found = NewKind(module, "LumveraFileNotFoundError",
                                   "A file the call names (a specification, an OBJ, an obstacle or "
                                   "sky file) cannot be opened or read.",
                                   PyExc_FileNotFoundError);
  classes.memory =
      NewKind(module, "LumveraMemoryError",
              "Memory ran out; nothing was left changed half-way that matters.", PyExc_MemoryError);
  classes.internal = NewKind(module, "LumveraInternalError",
                             "The engine's own fault: please report it with the input that "
                             "caused it.",
                             PyExc_RuntimeError);
}

py::handle ErrorClass(StatusCode code) {
  // OK and INTERNAL, and any code not listed, fall through to LumveraInternalError.
  switch (code) {
    case StatusCode::BAD_INPUT:
      return classes.value;
    case StatusCode::NOT_FOUND:
      return classes.file_not_found;
    case StatusCode::OUT_OF_MEMORY:
      return classes.memory;
    case StatusCode::STOPPED:
      // The builtin itself, not a LumveraError kind, so "except LumveraError" does not swallow a
      // stop.
      return PyExc_KeyboardInterrupt;
    case StatusCode::OK:
    case StatusCode::INTERNAL:
      break;
  }
  return classes.internal;
}

void RaiseStatus(const Status& status) { Raise(ErrorClass(status.code).ptr(), status.message); }

void RaiseStatusFrom(const Status& status, py::error_already_set& cause) {
  const py::handle type = ErrorClass(status.code);
  // An instance is made first so that its cause and context can be set before it is raised.
  const py::object error = type(MessageText(status.message));
  // Both steal a reference.
  PyException_SetCause(error.ptr(), cause.value().inc_ref().ptr());
  PyException_SetContext(error.ptr(), cause.value().inc_ref().ptr());
  // Given an instance of the type, PyErr_SetObject raises that very instance, keeping the cause
  // set above.
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

void RaiseValueError(const std::string& message) { Raise(classes.value, message); }
void RaiseTypeError(const std::string& message) { Raise(classes.type, message); }

py::str MessageText(const std::string& text) {
  // backslashreplace shows each byte that is not valid UTF-8 as an escape, for example a lone byte
  // 0xE9 as \xe9, so a message never fails to decode.
  PyObject* decoded =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

}  // namespace lumvera
