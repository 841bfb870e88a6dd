// libApp.so is the app core linked whole; this file only gives the shared library a body.
namespace vx { int appLibraryAnchor() { return 0; } }
