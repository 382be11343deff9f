// The product's settings: its title, website and maker, and the names it claims.
#pragma once

#include "views/ProductInfo.h"

namespace views::settings {

/// The application's title: the caption of a message box given none.
inline constexpr const char* kAppTitle = KESTRIX_PRODUCT_NAME;
/// The product's website address (links, "立即更新", the "关于" window).
inline constexpr const char* kWebsite = "https://www.kestrix.example/";
/// The maker, as the "关于" window shows it.
inline constexpr const char* kAuthor = KESTRIX_AUTHOR;
inline constexpr const char* kCompany = KESTRIX_COMPANY;
/// The copyright line of the executables' version resources.
inline constexpr const char* kCopyright = KESTRIX_COPYRIGHT;
inline constexpr const char* kEmail = "support@kestrix.example";
/// The name that tells a second running copy of the program from the first.
inline constexpr const char* kInstanceName = "Kestrix.SingleInstance";

}  // namespace views::settings
