// libVXDeviceKit.so is the native core linked whole; the exports are named in VXDeviceKit.map.
namespace vx { int deviceKitAnchor() { return 0; } }
