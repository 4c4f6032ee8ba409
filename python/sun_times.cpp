// Times for the sun, read from Python's own kinds of time one at a time, or a
// whole datetime64 array at once.
#include "python/sun_times.h"

#include <pybind11/numpy.h>

#include <cstdint>

#include "python/arguments.h"
#include "python/errors.h"

namespace py = pybind11;

namespace lumvera {

namespace {

// Milliseconds in one day. Wall-clock times are split by this into a day count and a time of day,
// and a timedelta's days are scaled by it.
constexpr std::int64_t MILLISECONDS_PER_DAY = SECONDS_PER_DAY * MILLISECONDS_PER_SECOND;
// The kinds of a single time, as named in every type error this file raises.
constexpr const char* TIME_KINDS = "a str, a datetime.datetime or a numpy.datetime64";

// A time zone together with whether the caller gave one. Only a given zone lets a naive datetime
// through and makes datetime64 values read as wall-clock times rather than as UTC.
struct Zone {
  TimeZone zone;  // UTC unless given
  bool given = false;
};

// With None the zone stays the default UTC and is marked as not given. Otherwise the text is
// parsed, and a parse failure is raised as a ValueError prefixed with "tz: ".
Zone ZoneArgument(py::handle tz) {
  Zone zone;
  if (tz.is_none()) return zone;
  std::string error;
  if (!ParseTimeZone(TextArgument(tz, "tz"), zone.zone, error)) RaiseValueError("tz: " + error);
  zone.given = true;
  return zone;
}

// The module is imported and its type looked up on every call. A result of -1 means Python has set
// an error, which is rethrown as it stands.
bool IsInstance(py::handle value, const char* module, const char* type) {
  const py::object kind = py::module_::import(module).attr(type);
  const int is = PyObject_IsInstance(value.ptr(), kind.ptr());
  if (is < 0) throw py::error_already_set();
  return is == 1;
}

// A wall-clock time, as milliseconds since 1970-01-01 00:00 of its own
// calendar, at the instant it names in zone.
Instant WallClockInstant(std::int64_t wall, const TimeZone& zone) {
  // Floor division, so negative times go to the day before. For example, wall = -1 gives days 0
  // and a remainder of -1, so days becomes -1 and rest becomes 86399999 (23:59:59.999 on
  // 1969-12-31).
  std::int64_t days = wall / MILLISECONDS_PER_DAY;
  if (wall % MILLISECONDS_PER_DAY < 0) --days;
  const std::int64_t rest = wall - days * MILLISECONDS_PER_DAY;
  // The civil date of that day count, read at UTC midnight.
  const CivilDate date = LocalDate(Instant{days * MILLISECONDS_PER_DAY}, TimeZone{});
  // LocalToInstant takes whole seconds of the day, so the milliseconds below a second are added
  // back afterwards.
  Instant instant = LocalToInstant(date, static_cast<int>(rest / MILLISECONDS_PER_SECOND), zone);
  instant.milliseconds += rest % MILLISECONDS_PER_SECOND;
  return instant;
}

// A timedelta keeps its seconds and microseconds non-negative and puts any sign in its days. An
// offset of -01:00 is days -1 and seconds 82800, which gives -86400000 + 82800000 = -3600000.
// Microseconds below a millisecond are dropped.
std::int64_t Milliseconds(py::handle delta) {
  return delta.attr("days").cast<std::int64_t>() * MILLISECONDS_PER_DAY +
         delta.attr("seconds").cast<std::int64_t>() * MILLISECONDS_PER_SECOND +
         delta.attr("microseconds").cast<std::int64_t>() / 1000;
}

// An aware datetime is in its own offset; a naive one is the wall clock of tz.
Instant DatetimeInstant(py::handle value, const Zone& zone, const std::string& name) {
  // utcoffset() is None for a naive datetime.
  const py::object offset = value.attr("utcoffset")();
  if (offset.is_none() && !zone.given)
    RaiseValueError(name + " is a datetime without a time zone (" +
                    py::str(value).cast<std::string>() +
                    "): give tz= (such as tz='+02:00' or tz='UTC') or an aware datetime");
  // The fields are read as if the datetime were in UTC: midnight of the date, plus the time of
  // day, plus whole milliseconds of the microseconds.
  const CivilDate date{value.attr("year").cast<int>(), value.attr("month").cast<int>(),
                       value.attr("day").cast<int>()};
  const std::int64_t wall =
      LocalToInstant(date, 0, TimeZone{}).milliseconds +
      (value.attr("hour").cast<std::int64_t>() * 3600 +
       value.attr("minute").cast<std::int64_t>() * 60 + value.attr("second").cast<std::int64_t>()) *
          MILLISECONDS_PER_SECOND +
      value.attr("microsecond").cast<std::int64_t>() / 1000;
  // An aware datetime subtracts its own offset. For example, 12:00 at +02:00 becomes 10:00 UTC.
  if (!offset.is_none()) return Instant{wall - Milliseconds(offset)};
  return WallClockInstant(wall, zone.zone);
}

// numpy.datetime64 values as milliseconds since 1970 in their own calendar.
py::array_t<std::int64_t> DatetimeMilliseconds(py::handle values) {
  // Any datetime64 unit is converted to milliseconds, then viewed as raw int64 counts. ensure()
  // gives a C-contiguous array, so data()[i] follows the flattened order.
  const py::object milliseconds =
      py::module_::import("numpy").attr("asarray")(values).attr("astype")("datetime64[ms]");
  return py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(
      milliseconds.attr("view")("int64"));
}

// A datetime64 is in UTC, or the wall clock of tz when given. NaT is no time.
Instant Datetime64Instant(std::int64_t milliseconds, const Zone& zone, const std::string& name) {
  // numpy stores NaT as the smallest int64.
  if (milliseconds == INT64_MIN) RaiseValueError(name + " is NaT, not a time");
  // Without tz the count is already milliseconds since 1970 in UTC.
  return zone.given ? WallClockInstant(milliseconds, zone.zone) : Instant{milliseconds};
}

bool IsDatetime64Scalar(py::handle value) { return IsInstance(value, "numpy", "datetime64"); }

// A str is parsed in zone.zone, which is UTC when no tz was given. Then come datetime and
// datetime64 scalars, and anything else is a type error.
Instant OneInstant(py::handle value, const Zone& zone, const std::string& name) {
  if (PyUnicode_Check(value.ptr())) {
    Instant instant;
    std::string error;
    if (!ParseTimestamp(TextArgument(value, name), zone.zone, instant, error))
      RaiseValueError(name + ": " + error);
    return instant;
  }
  if (IsInstance(value, "datetime", "datetime")) return DatetimeInstant(value, zone, name);
  if (IsDatetime64Scalar(value))
    return Datetime64Instant(DatetimeMilliseconds(value).data()[0], zone, name);
  // An item of a sequence is one time; the argument itself may be many.
  const bool item = name.back() == ']';
  RaiseTypeError(name + " must be " + TIME_KINDS + (item ? "" : ", or a sequence of them") +
                 ", not " + TypeName(value));
}

// A str, datetime or datetime64 scalar is one time, and so is a 0-d array. So is any other object
// with neither to_numpy nor __iter__, such as an int, so that OneInstant raises the type error for
// it. Text is tested first because a str has __iter__.
bool IsOneTime(py::handle value) {
  if (IsText(value) || IsInstance(value, "datetime", "datetime") || IsDatetime64Scalar(value))
    return true;
  if (py::isinstance<py::array>(value)) return py::reinterpret_borrow<py::array>(value).ndim() == 0;
  return !PyObject_HasAttrString(value.ptr(), "to_numpy") &&
         !PyObject_HasAttrString(value.ptr(), "__iter__");
}

}  // namespace

SunTimes SunTimesArgument(py::handle value, py::handle tz, const std::string& name) {
  const Zone zone = ZoneArgument(tz);
  SunTimes times;
  // A single time keeps scalar true and an empty shape.
  if (IsOneTime(value)) {
    const py::object one = py::isinstance<py::array>(value)
                               ? value.attr("item")()
                               : py::reinterpret_borrow<py::object>(value);
    // A 0-d datetime64 array's item() is a datetime, or an int below microseconds.
    if (py::isinstance<py::array>(value) &&
        py::reinterpret_borrow<py::array>(value).dtype().kind() == 'M')
      times.instants.push_back(
          Datetime64Instant(DatetimeMilliseconds(value).data()[0], zone, name));
    else
      times.instants.push_back(OneInstant(one, zone, name));
    // Exactly one instant is returned for a single time.
    return times;
  }
  // From here the answers form a sequence shaped like the input.
  times.scalar = false;
  py::object items = py::reinterpret_borrow<py::object>(value);
  // Objects such as a pandas column are turned into their numpy array first.
  if (!py::isinstance<py::array>(items) && PyObject_HasAttrString(items.ptr(), "to_numpy"))
    items = items.attr("to_numpy")();
  if (py::isinstance<py::array>(items)) {
    const py::array array = py::reinterpret_borrow<py::array>(items);
    // The array's own shape is kept, so answers can be reshaped to match even after flattening.
    times.shape.assign(array.shape(), array.shape() + array.ndim());
    // Kind 'M' is numpy's datetime64. The whole array is converted in one pass, and each value is
    // named by its flat index.
    if (array.dtype().kind() == 'M') {
      const py::array_t<std::int64_t> milliseconds = DatetimeMilliseconds(array);
      for (py::ssize_t i = 0; i < milliseconds.size(); ++i)
        times.instants.push_back(
            Datetime64Instant(milliseconds.data()[i], zone, name + "[" + std::to_string(i) + "]"));
      return times;
    }
    // Other arrays are flattened into Python objects and read one by one below.
    items = array.attr("ravel")().attr("tolist")();
  }
  for (const py::handle item : py::iter(items)) {
    // Items are named by their position, counted as instants so far.
    const std::string item_name = name + "[" + std::to_string(times.instants.size()) + "]";
    // A nested sequence or any array item, including a 0-d one that IsOneTime would accept, is
    // refused as an item.
    if (!IsOneTime(item) || py::isinstance<py::array>(item))
      RaiseTypeError(item_name + " must be " + TIME_KINDS + ", not " + TypeName(item));
    times.instants.push_back(OneInstant(item, zone, item_name));
  }
  // A plain sequence's shape is its length, so an empty list gives shape [0].
  if (times.shape.empty()) times.shape.push_back(static_cast<py::ssize_t>(times.instants.size()));
  return times;
}

}  // namespace lumvera
