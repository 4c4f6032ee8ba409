// Specifications from Python: keywords as directive lines, texts and files,
// checked before any scene is made of them.
#include "python/module_specification.h"

#include <string>
#include <vector>

#include "python/arguments.h"
#include "python/errors.h"

namespace py = pybind11;

namespace lumvera {

namespace {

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
// spells it, anything else as its text.
std::string ValueText(py::handle value, const std::string& name) {
  if (value.is_none() || PyDict_Check(value.ptr()))
    RaiseTypeError(name + " must be the directive's text, a number or a path, not " +
                   TypeName(value));
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "on" : "off";
  if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
  if (py::isinstance<py::float_>(value)) return py::repr(value).cast<std::string>();
  if (!py::isinstance<py::str>(value) && IsPath(value)) return PathArgument(value, name);
  return py::str(value).cast<std::string>();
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
    // A repeated directive takes a list, one line per item.
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
      for (const py::handle item : value) spec.Add(keyword, ValueText(item, name));
    } else {
      spec.Add(keyword, ValueText(value, name));
    }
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
