#pragma once

// The maker's contact texts: one set for the sign-in window's footer and the
// about window's rows.

namespace maker {

inline constexpr char Name[] = "Daredaz Yazılım";
inline constexpr char Phone[] = "0 (312) 000 00 00";
inline constexpr char Mobile[] = "0 (500) 000 00 00";
inline constexpr char WebAddress[] = "www.daredaz.com.tr";
inline constexpr char WebUrl[] = "https://www.daredaz.com.tr";
inline constexpr char MailAddress[] = "destek@daredaz.com.tr";

} // namespace maker
