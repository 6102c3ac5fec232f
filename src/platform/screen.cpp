/*
 * Holds one process-wide size callback in a function-local static; each query calls it afresh, and
 * yields 0 x 0 while none is set.
 */
#include "platform/screen.h"

#include <utility>

namespace plv {

namespace {

std::function<TScreenSize()>& Source() {
  static std::function<TScreenSize()> source;
  return source;
}

}  // namespace

TScreenSize PrimaryScreenSize() { return Source() ? Source()() : TScreenSize{}; }

void SetPrimaryScreenSource(std::function<TScreenSize()> source) { Source() = std::move(source); }

}  // namespace plv
