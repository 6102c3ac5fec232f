#pragma once

#include <string_view>

namespace plv {

// The product's and the maker's pages, opened by the menu's commands and shown by the about window.
inline constexpr std::string_view ProductPageUrl = "https://www.corvantix.com/pale-lumen-vista/";
inline constexpr std::string_view FramesPageUrl = "https://www.corvantix.com/pale-lumen-vista/frames/";
inline constexpr std::string_view ProductsPageUrl = "https://www.corvantix.com/products/";
inline constexpr std::string_view NewsletterPageUrl = "https://www.corvantix.com/product-newsletter-register.php";
inline constexpr std::string_view AffiliatePageUrl = "https://www.corvantix.com/affiliate.php";
inline constexpr std::string_view SupportMailAddress = "support@corvantix.com";

}  // namespace plv
