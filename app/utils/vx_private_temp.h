// The editor's own temporary folder: files that would otherwise sit in the shared temporary folder
// under fixed names (a staging folder of an export) go here, where no other user can read them,
// replace them or plant a link in their place.
#pragma once

#include <QString>

// "<temporary folder>/qx720-<user id>", made with owner-only rights when missing. An existing
// entry of that name is used only when it is a real folder (not a link) that belongs to this user
// and that no one else may enter; otherwise, or when it cannot be made, the result is empty.
QString vxPrivateTempFolder();

// A fresh, empty folder `name` inside the private temporary folder (an older one of that name is
// removed with its content first); empty when it cannot be made.
QString vxFreshPrivateTempFolder(const QString& name);

// A new file of a unique name in the private temporary folder (`pattern` as QTemporaryFile takes
// it, "firmware-XXXXXX.bin"), empty and owner-only, kept until the application ends and then
// removed; empty when it cannot be made.
QString vxPrivateTempFile(const QString& pattern);
