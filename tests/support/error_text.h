#pragma once

#include <functional>
#include <string>

#include "platform/error.h"

namespace plv::test {

// The text of the plv::Error a call raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace plv::test
