#pragma once
// The desktop machine's services for a window run, from the run options.
#include <memory>

#include "app/options.h"
#include "device/desktop_services.h"

namespace app {

// Data folder from --data-dir (else the user's data folder), position from --location.
// The window layer then sets `capture`, and the renderer `fillGraphics`.
std::unique_ptr<dev::DesktopServices> makeDesktopServices(const Options& o);

}  // namespace app
