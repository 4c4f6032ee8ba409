// Specifications from Python: keywords as directive lines, texts and files,
// checked before any scene is made of them.
#include "python/module_specification.h"

#include <cctype>
#include <string>
#include <vector>

#include "python/arguments.h"
#include "python/errors.h"
#include "specification/directive_table.h"

namespace py = pybind11;

namespace lumvera {

namespace {

// Whether the directive's arguments are whole numbers only ("a whole number",
// "three whole numbers").
bool TakesWholeNumbers(const Directive& directive) {
  const std::string arguments = directive.arguments;
  return arguments.rfind("a whole number", 0) == 0 ||
         arguments.rfind("three whole numbers", 0) == 0;
}

// What joins the numbers of one line: x where the directive's reference
// writes them so ("as 30x10x26"), a blank otherwise.
const char* NumberSeparator(const Directive& directive) {
  if (directive.separators != Separators::X) return " ";
  const std::string arguments = directive.arguments;
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == 'x' && std::isdigit(static_cast<unsigned char>(arguments[i - 1])) &&
        std::isdigit(static_cast<unsigned char>(arguments[i + 1])))
      return "x";
  }
  return " ";
}

// A specification whose every line the field understands and reads as it
// looks; otherwise the lines lumvera-run would name, each after `where`.
Specification Checked(Specification spec, const std::string& where) {
  const std::vector<LineProblem> problems = spec.ProblemLines();
  if (problems.empty()) return spec;
  std::string text;
  for (const LineProblem& problem : problems)
    text += where + "line " + std::to_string(problem.line) + ": " + problem.text + "\n";
  text += "docs/specification-file.md describes every directive";
  RaiseValueError(text);
}

// A keyword's value as the text of a directive line: a number as Python
// writes it (17 significant digits keep a float), a path as the file system
// spells it, anything else as its text. A whole-number directive takes no
// float, as the module's own whole-number arguments take none.
std::string ValueText(py::handle given, const std::string& name, const Directive* directive) {
  // A numpy number is written as Python writes its own.
  const bool numpy_number = !py::isinstance<py::array>(given) &&
                            PyObject_HasAttrString(given.ptr(), "dtype") &&
                            PyObject_HasAttrString(given.ptr(), "item");
  const py::object value =
      numpy_number ? given.attr("item")() : py::reinterpret_borrow<py::object>(given);
  if (value.is_none() || PyDict_Check(value.ptr()))
    RaiseTypeError(name + " must be the directive's text, a number or a path, not " +
                   TypeName(value));
  std::string text;
  if (py::isinstance<py::bool_>(value)) {
    text = value.cast<bool>() ? "on" : "off";
  } else if (PyIndex_Check(value.ptr())) {
    text =
        py::str(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()))).cast<std::string>();
  } else if (PyFloat_Check(value.ptr())) {
    if (directive != nullptr && TakesWholeNumbers(*directive))
      RaiseTypeError(name + " must be a whole number (int), not " + TypeName(value));
    text = py::repr(py::float_(value.cast<double>())).cast<std::string>();
  } else if (!py::isinstance<py::str>(value) && IsPath(value)) {
    text = PathArgument(value, name);
  } else {
    text = py::str(value).cast<std::string>();
  }
  if (text.find_first_of("\r\n") != std::string::npos) {
    if (directive != nullptr && directive->names_file)
      RaiseValueError(name + " takes the path of a file, not its text" +
                      (std::string(directive->keyword) == "sky file"
                           ? ": give the text of a sky to Scene.set_light(sky=...)"
                           : ""));
    RaiseValueError(name + " must be one line: give a list for a directive given several times");
  }
  return text;
}

// The numbers of one line, from a tuple or a 1-D array, joined as the
// directive's reference writes them.
std::string LineOfNumbers(py::handle value, const std::string& name, const Directive* directive) {
  std::string line;
  for (const py::handle item : value) {
    if (PyTuple_Check(item.ptr()) || PyList_Check(item.ptr()) || py::isinstance<py::array>(item))
      RaiseTypeError(name + " must be one line's numbers, not a " + TypeName(item) + " of them");
    if (!line.empty()) line += directive != nullptr ? NumberSeparator(*directive) : " ";
    line += ValueText(item, name, directive);
  }
  return line;
}

// The lines of one keyword: a list is the directive given several times, a
// tuple or a 1-D array one line of numbers, a 2-D array one line per row.
std::vector<std::string> DirectiveLines(py::handle value, const std::string& name,
                                        const Directive* directive) {
  std::vector<std::string> lines;
  py::object given = py::reinterpret_borrow<py::object>(value);
  if (py::isinstance<py::array>(given)) {
    const py::array array = py::reinterpret_borrow<py::array>(given);
    if (array.ndim() > 2)
      RaiseValueError(name + " must be a number, one line of numbers or rows of them, not a " +
                      std::to_string(array.ndim()) + "-dimensional array");
    if (array.ndim() == 0) return {ValueText(array.attr("item")(), name, directive)};
    // Python's own numbers, so that each is written as Python writes it.
    const py::list items = array.attr("tolist")();
    if (array.ndim() == 1) return {LineOfNumbers(items, name, directive)};
    for (const py::handle row : items) lines.push_back(LineOfNumbers(row, name, directive));
    return lines;
  }
  if (PyTuple_Check(given.ptr())) return {LineOfNumbers(given, name, directive)};
  if (PyList_Check(given.ptr())) {
    for (const py::handle item : given) {
      if (PyTuple_Check(item.ptr()) || py::isinstance<py::array>(item))
        lines.push_back(LineOfNumbers(py::isinstance<py::array>(item)
                                          ? py::object(item.attr("tolist")())
                                          : py::reinterpret_borrow<py::object>(item),
                                      name, directive));
      else
        lines.push_back(ValueText(item, name, directive));
    }
    return lines;
  }
  return {ValueText(given, name, directive)};
}

}  // namespace

Specification SpecificationOfKeywords(const py::kwargs& keywords) {
  Specification spec;
  for (const auto& [key, value] : keywords) {
    const std::string name = key.cast<std::string>();
    std::string nearest;
    const std::string keyword = Specification::KeywordOf(name, &nearest);
    if (keyword.empty()) {
      RaiseValueError("unknown directive '" + name + "'" +
                      (nearest.empty() ? "" : "; did you mean '" + nearest + "'?"));
    }
    const int row = FindDirective(keyword.c_str());
    const Directive* directive = row < 0 ? nullptr : &DIRECTIVES[row];
    for (const std::string& line : DirectiveLines(value, name, directive)) spec.Add(keyword, line);
  }
  return Checked(spec, "");
}

Specification SpecificationOfText(py::handle text, py::handle base_directory) {
  return Checked(Specification::FromText(TextArgument(text, "text"),
                                         PathArgument(base_directory, "base_directory")),
                 "");
}

Specification SpecificationOfFile(py::handle path) {
  const std::string name = PathArgument(path, "path");
  Specification spec;
  const Status status = Specification::FromFile(name, spec);
  if (!status.ok()) RaiseStatus(status);
  return Checked(spec, name + ": ");
}

}  // namespace lumvera
