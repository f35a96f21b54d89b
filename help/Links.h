#pragma once
// The maker's two addresses, shown in the About window and opened from it and
// from the appearance menu's "download more skins" item.

namespace pool {

// The maker's web page, where further skins can be downloaded. Opened as it is.
inline constexpr const char* kWebAddress = "https://pool.example/";
// The maker's e-mail address; the link opens "mailto:" followed by it.
inline constexpr const char* kMailAddress = "marvolt@pool.example";

} // namespace pool
