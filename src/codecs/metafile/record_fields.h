#pragma once

// What the WMF and EMF players share to read a record's fields in one step.

#include <cstdint>
#include <optional>

#include "codecs/byte_reader.h"
#include "codecs/metafile/gdi_objects.h"

namespace plv {

// The fields of a record, read by T::Read (or the Read named) into a small struct: nothing when
// the record is too short for them, so that it is checked once, before anything is applied.
template <class T, bool (*Read)(TByteReader&, T&) = T::Read>
std::optional<T> Decode(TByteReader& r) {
  T fields;
  if (!Read(r, fields)) return std::nullopt;
  return fields;
}

// The same for records whose layout depends on an argument (the record type, the point size).
template <class T, class Arg>
std::optional<T> Decode(TByteReader& r, Arg arg) {
  T fields;
  if (!T::Read(r, fields, arg)) return std::nullopt;
  return fields;
}

// A record of one field, read by ReadField.
template <class Value, Value (*ReadField)(TByteReader&)>
struct TFieldParams {
  Value value{};
  static bool Read(TByteReader& r, TFieldParams& f) {
    f.value = ReadField(r);
    return r.Ok();
  }
};

inline TColor32 ReadColorRef(TByteReader& r) { return ColorFromColorRef(r.U32()); }
using TColorParams = TFieldParams<TColor32, ReadColorRef>;

}  // namespace plv
