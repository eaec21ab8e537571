#pragma once
// The real web browser control on a browser engine; linked only into the program that shows pages, so that
// tests never start the engine.
#include "WebBrowser.h"

namespace platform {

// Makes every later CreateWebBrowser build the engine's control, which starts the engine when first shown.
void InstallWebEngineBrowser();

}  // namespace platform
