// The store file parser on any bytes: it never fails, and what it writes it reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/reg_file.h"

namespace {

// Keys and values are compared pairwise in order, so the same content in another order counts as a
// difference; the damaged flag is not part of the comparison.
bool SameContent(const plv::RegDocument& a, const plv::RegDocument& b) {
  if (a.Keys().size() != b.Keys().size()) return false;
  for (std::size_t k = 0; k < a.Keys().size(); ++k) {
    const plv::RegKey& x = a.Keys()[k];
    const plv::RegKey& y = b.Keys()[k];
    if (x.name != y.name || x.parent != y.parent || x.values.size() != y.values.size()) return false;
    for (std::size_t v = 0; v < x.values.size(); ++v) {
      if (x.values[v].name != y.values[v].name || x.values[v].type != y.values[v].type ||
          x.values[v].data != y.values[v].data) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plv::RegDocument doc = plv::ParseRegText(text);
  const plv::RegDocument again = plv::ParseRegText(plv::FormatRegText(doc));
  // Any text may parse as damaged, but writing that document out and parsing the text again must
  // give an undamaged document with the same content; otherwise abort reports a finding.
  if (again.damaged || !SameContent(doc, again)) std::abort();
  return 0;
}
