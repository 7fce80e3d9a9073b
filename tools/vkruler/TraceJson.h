// The records of a trace as JSON Lines: the drawing records of the recording
// platform, reals and colours as `props` and `result` write them, and a
// property's value.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>

#include "vcl/Color.h"
#include "vcl/Persistent.h"
#include "vcl/Properties.h"
#include "vcl/backends/Recording.h"

namespace vkruler::trace {

// Members keep the order they are written in.
using Json = nlohmann::ordered_json;

// Raised by a record that would take the output past its limit. It is no
// std::exception, so that nothing on its way out mistakes it for an error of
// the ruler's, and it ends the run.
struct TOutputLimitReached {};

// Writes each record as one line of JSON while it is open, up to a number of bytes.
class TJsonLines : public vcl::recording::TRecordSink {
 public:
  TJsonLines(std::ostream& out, std::uint64_t limit) : FOut(out), FLimit(limit) {}

  // Nothing is written after this: the clean-up at the end of a run is not part of the trace.
  void Close() { FOpen = false; }

  std::uint64_t Limit() const { return FLimit; }

  // Raises TOutputLimitReached, writing nothing, for a record that would take
  // the output past the limit, and for every record after it.
  void Write(const Json& record);

  void Record(const vcl::recording::TRecord& record) override;

 private:
  std::ostream& FOut;
  const std::uint64_t FLimit;
  std::uint64_t FWritten = 0;
  bool FOpen = true;
  bool FFull = false;
};

// A real as `props` and `result` write it: a number that reads back to the
// same double, or "nan", "inf", "-inf".
Json RealJson(double value);

// A colour as `props` and `result` write it: "#RRGGBB" for a plain RGB value,
// a system colour's name.
Json ColorJson(vcl::TColor color);

// A property's value as `props` writes it.
Json PropJson(const vcl::TPersistent& object, const vcl::TPropInfo& prop);

}  // namespace vkruler::trace
