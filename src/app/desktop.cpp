/*
 * Fills a config from the options and moves it into new services, which the caller then owns.
 */
#include "app/desktop.h"

#include "platform/settings.h"

namespace app {

std::unique_ptr<dev::DesktopServices> makeDesktopServices(const Options& o) {
  dev::DesktopServices::Config c;
  c.dataDir = o.dataDir.empty() ? eng::defaultDataDir() : o.dataDir;
  c.location = o.location;
  return std::make_unique<dev::DesktopServices>(std::move(c));
}

}  // namespace app
