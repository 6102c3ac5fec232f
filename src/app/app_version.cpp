#include "app/platform_services.h"

namespace plv {

std::string GetAppVersion() {
  // The four numbers come from the project's version in the build.
  return std::to_string(PLV_VERSION_MAJOR) + "." + std::to_string(PLV_VERSION_MINOR) + "." +
         std::to_string(PLV_VERSION_PATCH) + "." + std::to_string(PLV_VERSION_TWEAK);
}

}  // namespace plv
