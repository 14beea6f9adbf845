#include "server/path_resolver.h"

#include <gtest/gtest.h>

#include <set>

namespace kt::server {
namespace {

const std::set<std::string, std::less<>> kTable = {
    "/index.html",          "/detail.html",     "/404.html", "/assets/app.css",
    "/svgs/arrow-left.svg", "/docs/index.html", "/a b.txt",  "/中.png",
};

bool inTable(std::string_view key) { return kTable.find(key) != kTable.end(); }

TEST(PathResolver, ResolvesTargetsInTheDocumentedOrder) {
  struct Case {
    const char* target;
    const char* key;
  };
  // "/detail/" drops its slash and gains ".html"; "/docs" has no such page and gets
  // "/docs/index.html". Whatever matches nothing, including "/assets/" and the broken escape
  // "/%zz", falls back to "/index.html".
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/detail", "/detail.html"},
      {"/detail/", "/detail.html"},
      {"/detail/?productName=x", "/detail.html"},
      {"/detail?productName=KT508WX#top", "/detail.html"},
      {"/detail.html?productName=USB%20DONGLE", "/detail.html"},
      {"/404", "/404.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/app.css?v=2", "/assets/app.css"},
      {"/a%20b.txt", "/a b.txt"},
      {"/svgs%2Farrow-left.svg", "/svgs/arrow-left.svg"},
      {"/%E4%B8%AD.png", "/中.png"},
      {"/nowhere", "/index.html"},
      {"/assets/", "/index.html"},
      {"/../index.html", "/index.html"},
      {"/%zz", "/index.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveRequestPath(c.target, inTable), std::optional<std::string>(c.key)) << "target " << c.target;
  }
}

// The fallback page is looked up like any other key, so a table without it gives nullopt.
TEST(PathResolver, NothingWhenTheTableHasNoHomePage) {
  auto empty = [](std::string_view) { return false; };
  EXPECT_EQ(resolveRequestPath("/detail", empty), std::nullopt);
}

TEST(PathResolver, PercentDecoding) {
  EXPECT_EQ(percentDecode("%41%62c"), "Abc");
  EXPECT_EQ(percentDecode("%e4%b8%ad"), "中");
  EXPECT_EQ(percentDecode("a+b"), "a+b");
  // A "%" without two hex digits after it stays as it is, and "+" is not turned into a space.
  EXPECT_EQ(percentDecode("100%"), "100%");
  EXPECT_EQ(percentDecode("%4"), "%4");
  EXPECT_EQ(percentDecode("%g1x"), "%g1x");
}

TEST(PathResolver, SplitsTargetsIntoPathAndQuery) {
  EXPECT_EQ(targetPath("/detail/?productName=x#f"), "/detail/");
  EXPECT_EQ(targetQuery("/detail/?productName=x#f"), "productName=x");
  EXPECT_EQ(targetQuery("/index.html"), "");
}

TEST(PathResolver, ContentTypeFollowsTheExtension) {
  EXPECT_EQ(contentTypeFor("/index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/assets/index.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/assets/app.css"), "text/css; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/svgs/logo.svg"), "image/svg+xml");
  // Extensions match in any case. In "/v1.2/data" the dot belongs to a directory, so the file
  // counts as having no extension.
  EXPECT_EQ(contentTypeFor("/products/mouse_n6.PNG"), "image/png");
  EXPECT_EQ(contentTypeFor("/favicon.ico"), "image/x-icon");
  EXPECT_EQ(contentTypeFor("/mouse_info_n6.json"), "application/json");
  EXPECT_EQ(contentTypeFor("/index.txt"), "text/plain; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/LICENSE"), "application/octet-stream");
  EXPECT_EQ(contentTypeFor("/v1.2/data"), "application/octet-stream");
}

}  // namespace
}  // namespace kt::server
