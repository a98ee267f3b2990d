// The renderer's part in the system services' start-up and shutdown: registered once at
// program start (before SystemStart), it lets the platform layer create gRenderer (a
// cRenderer_OGL_1, made once the context is current), delete it at shutdown, pass screen
// orientation changes on, and give the last frame for screenshots. After every present
// the renderer resets its state, so that its mirror is true again.
#pragma once

#include <string>

// Fills the renderer's entries of the system hooks (GetSystemHooks()) and the window's
// present follow-up.
void RegisterRendererServices();

// The last drawn frame (the bound frame buffer) as the bytes of an upright TGA file; false
// when no renderer exists or nothing can be read back. Screenshots are written from it by
// TakeScreenshot.
bool EncodeRendererScreenshot(std::string& tga);
