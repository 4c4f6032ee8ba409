// The engine's messages collected while a call runs and issued as Python
// warnings when it returns.
#include "python/messages.h"

#include <utility>

#include "python/errors.h"

namespace py = pybind11;

namespace lumvera {

namespace {

// Kept for the life of the process, as the error classes are.
PyObject* warning_class = nullptr;
PyObject* progress_class = nullptr;

PyObject* NewWarningClass(py::module_& module, const char* name, const char* doc, PyObject* base) {
  const std::string qualified = std::string("lumvera.") + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, /*dict=*/nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.add_object(name, py::handle(type));
  return type;
}

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

void AddWarningClasses(py::module_& module) {
  warning_class = NewWarningClass(
      module, "LumveraWarning",
      "Input the engine corrected, clamped or skipped, and went on: an unknown word in an "
      "obstacle file, a sky table that cannot be sampled.",
      PyExc_UserWarning);
  progress_class = NewWarningClass(
      module, "LumveraProgress",
      "What a step with the 'verbose' directive says it is doing. Ignored by default; "
      "warnings.catch_warnings(record=True) with warnings.simplefilter('always') sees it.",
      warning_class);
  // Appended, so that filters the user set before the import still decide.
  py::module_::import("warnings")
      .attr("filterwarnings")("ignore", py::arg("category") = py::handle(progress_class),
                              py::arg("append") = true);
}

void Collect(MessageLog& log, MessageLevel level, std::string text) {
  std::lock_guard<std::mutex> hold(log.lock);
  log.entries.push_back({level, std::move(text)});
}

MessageSink CollectInto(std::shared_ptr<MessageLog> log) {
  return [log = std::move(log)](MessageLevel level, const std::string& text) {
    Collect(*log, level, text);
  };
}

void IssueMessages(MessageLog& log) {
  std::vector<MessageLog::Entry> entries;
  {
    std::lock_guard<std::mutex> hold(log.lock);
    entries.swap(log.entries);
  }
  if (entries.empty()) return;
  const py::object warn = py::module_::import("warnings").attr("warn");
  for (const MessageLog::Entry& entry : entries) {
    const py::handle category =
        entry.level == MessageLevel::WARNING ? warning_class : progress_class;
    // Called from here, with no Python frame of its own between: stack level
    // 1 is the line of the user's call.
    warn(MessageText(WithoutLineEnd(entry.text)), category, 1);
  }
}

void Conclude(MessageLog& log, const Status& status) {
  if (status.ok()) {
    IssueMessages(log);
    return;
  }
  try {
    IssueMessages(log);
  } catch (py::error_already_set& said) {
    RaiseStatusFrom(status, said);
  }
  RaiseStatus(status);
}

}  // namespace lumvera
