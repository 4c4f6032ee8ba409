// Python arguments checked and read one at a time, each error naming its
// argument.
#include "python/arguments.h"

#include "python/errors.h"

namespace py = pybind11;

namespace lumvera {

namespace {

// Copies the bytes together with their size, so a NUL inside a name is kept; the macros do no type
// check, so the handle must already be a bytes object.
std::string BytesText(py::handle bytes) {
  return std::string(PyBytes_AS_STRING(bytes.ptr()),
                     static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

}  // namespace

std::string TypeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

bool IsText(py::handle value) { return PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()); }

// Only str passes, though IsText also accepts bytes. The UTF-8 form is taken with its size, so
// embedded NULs survive; a str that cannot be encoded, such as one holding a lone surrogate,
// raises Python's own error.
std::string TextArgument(py::handle value, const std::string& name) {
  if (!PyUnicode_Check(value.ptr()))
    RaiseTypeError(name + " must be a str, not " + TypeName(value));
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  return std::string(text, static_cast<std::size_t>(size));
}

bool IsPath(py::handle value) {
  return IsText(value) || PyObject_HasAttrString(value.ptr(), "__fspath__");
}

std::string PathArgument(py::handle value, const std::string& name) {
  if (!IsPath(value))
    RaiseTypeError(name + " must be a path (str or os.PathLike), not " + TypeName(value));
  // The new reference PyOS_FSPath returns is stolen; it is a str or bytes, and the call fails when
  // __fspath__ gives anything else.
  const py::object path = py::reinterpret_steal<py::object>(PyOS_FSPath(value.ptr()));
  if (!path) throw py::error_already_set();
  if (PyBytes_Check(path.ptr())) return BytesText(path);
  const py::object encoded =
      py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(path.ptr()));
  if (!encoded) throw py::error_already_set();
  return BytesText(encoded);
}

long long WholeArgument(py::handle value, const std::string& name, long long low, long long high,
                        const std::string& range) {
  // bool is a subclass of int, so it is refused by name; PyIndex_Check turns away float.
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    RaiseTypeError(name + " must be a whole number (int), not " + TypeName(value));
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  // On overflow the result is -1 with no error set, so overflow is tested together with the range.
  // Example: low 1, high 64 and no range text, with value 100, give "n must be from 1 to 64, not
  // 100".
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || number < low || number > high)
    RaiseValueError(
        name + " must be " +
        (range.empty() ? "from " + std::to_string(low) + " to " + std::to_string(high) : range) +
        ", not " + py::str(index).cast<std::string>());
  return number;
}

double NumberArgument(py::handle value, const std::string& name) {
  const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
  const bool real = PyFloat_Check(value.ptr()) || PyIndex_Check(value.ptr()) ||
                    (number != nullptr && number->nb_float != nullptr);
  // complex is refused by its own check, whatever slots its type has, so the message names the
  // argument.
  if (!real || PyComplex_Check(value.ptr()))
    RaiseTypeError(name + " must be a number, not " + TypeName(value));
  const double result = PyFloat_AsDouble(value.ptr());
  if (result == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return result;
}

py::array NumberArray(py::handle value, const std::string& name, const std::string& shape) {
  // Refused before numpy sees them, since asarray would make them arrays of strings or of objects
  // that the dtype check refuses later with a message naming a dtype instead of the argument's
  // type.
  if (IsText(value) || value.is_none() || PyDict_Check(value.ptr()))
    RaiseTypeError(name + " must be " + shape + " of numbers, not " + TypeName(value));
  py::array array;
  if (py::isinstance<py::array>(value)) {
    array = py::reinterpret_borrow<py::array>(value);
  } else {
    try {
      // Anything else goes through numpy.asarray; its ValueError becomes LumveraValueError
      // carrying numpy's text, and any other error propagates unchanged.
      array = py::module_::import("numpy").attr("asarray")(value);
    } catch (py::error_already_set& error) {
      if (!error.matches(PyExc_ValueError)) throw;
      RaiseValueError(name + " must be " + shape + ": " +
                      py::str(error.value()).cast<std::string>());
    }
  }
  const char kind = array.dtype().kind();
  // Accepted kinds are b (bool), i (signed), u (unsigned) and f (float); complex, object, string
  // and datetime dtypes are refused. Unlike WholeArgument, booleans pass here, and the shape
  // itself is not checked.
  if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f')
    RaiseTypeError(name + " must be " + shape + " of numbers, not of " +
                   py::str(array.dtype()).cast<std::string>());
  return array;
}

const Specification& SpecificationArgument(py::handle value, const std::string& name) {
  if (!py::isinstance<Specification>(value))
    RaiseTypeError(name + " must be a lumvera.Specification, not " + TypeName(value));
  // The reference points into the Python object, so it stays valid only while value is alive.
  return value.cast<const Specification&>();
}

}  // namespace lumvera
