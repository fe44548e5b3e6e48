#pragma once

namespace ks {

// The OpenGL context every embedded web view shares, made the first time a web view is about
// to be created rather than as the application starts: the windows draw without OpenGL, so a
// process that never shows a web page never loads the OpenGL driver (with a software driver,
// 60 MB and 50 ms of every start). True when the context is there (made now, before, or by Qt
// because the application was set up with it); false when there is no OpenGL, and a web view
// must then not be made: it would crash at its first frame. GUI thread only.
bool ensureWebViewContext();

} // namespace ks
