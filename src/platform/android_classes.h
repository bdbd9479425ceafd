#pragma once
// The maker's Android-side helper classes as the desktop build has them, registered into the engine's
// bridge under their class names. They keep the calls and answers of the real classes; what Android
// would ask the user or the system, the desktop takes from its own sources.

#include <string_view>

namespace hbr::Android {

/// "GrantPlugin": runtime permissions. The answer to a permission is kept in the preferences under
/// PermissionKey(id) as the permission state (0 granted, -1 denied, -2 denied for good); a permission
/// with no answer kept reads as denied, and a request for it is granted (a desktop process needs no
/// runtime permission) and kept. A kept refusal is answered again without asking.
void RegisterGrantPlugin();
/// The preference that keeps the answer for an Android permission id.
std::string PermissionKey(std::string_view permissionId);

/// Registers every class above.
void RegisterDesktopClasses();

}  // namespace hbr::Android
