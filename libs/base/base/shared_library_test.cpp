/*
 * Opens real system libraries and calls the functions bound from them, so a wrong address shows as
 * a wrong result and not only as a null slot. The failing cases ask for a library or function name
 * that does not exist and check which name the error carries.
 */
#include "base/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

using Cosine = double(double);

TEST(SharedLibrary, BindsAFunctionThatRuns) {
  const auto library = SharedLibrary::open("libm.so.6");
  ASSERT_TRUE(library) << library.error().message();
  Cosine* cosine = nullptr;
  ASSERT_TRUE(library->bind("cos", cosine));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_DOUBLE_EQ(cosine(3.14159265358979323846), -1.0);
}

TEST(SharedLibrary, FindsTheFunctionsOfWhatItDependsOn) {
  // libstdc++ depends on libc: its strlen is reached through it.
  const auto library = SharedLibrary::open("libstdc++.so.6");
  ASSERT_TRUE(library) << library.error().message();
  using Length = unsigned long(const char*);
  Length* length = nullptr;
  ASSERT_TRUE(library->bind("strlen", length));
  EXPECT_EQ(length("four"), 4u);
}

TEST(SharedLibrary, AMissingLibraryIsAnErrorNamingIt) {
  const auto library = SharedLibrary::open("libno-such-library-here.so.7");
  ASSERT_FALSE(library);
  // Only the start is compared, since the rest is the loader's own wording.
  EXPECT_TRUE(library.error().message().starts_with("libno-such-library-here.so.7 could not be loaded: "))
      << library.error().message();
}

TEST(FunctionBinder, TheFirstMissingFunctionIsTheError) {
  const auto library = SharedLibrary::open("libm.so.6");
  ASSERT_TRUE(library) << library.error().message();
  struct Case {
    const char* first;
    const char* second;
    std::string missing;
  };
  // In the last case both names are absent: once the first is recorded, the binder skips later
  // lookups, so "no_such_two" does not replace "no_such_one".
  for (const Case& c : {Case{"cos", "sin", ""}, Case{"cos", "no_such_function", "no_such_function"},
                        Case{"no_such_one", "no_such_two", "no_such_one"}}) {
    Cosine* a = nullptr;
    Cosine* b = nullptr;
    FunctionBinder binder(*library);
    binder.bind(c.first, a).bind(c.second, b);
    EXPECT_EQ(binder.missing(), c.missing) << c.first << ", " << c.second;
    if (c.missing.empty()) {
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      // At zero cosine gives 1 and sine 0, so two slots filled the wrong way round would fail
      // here.
      EXPECT_DOUBLE_EQ(a(0.0), 1.0);
      EXPECT_DOUBLE_EQ(b(0.0), 0.0);
    }
  }
}

TEST(BindLibrary, BindsEveryFunctionOrSaysWhichLibraryOrFunctionIsMissing) {
  struct Functions {
    Cosine* cosine = nullptr;
    Cosine* sine = nullptr;
  };
  struct Case {
    const char* library;
    const char* second;
    std::string error_start;
  };
  for (const Case& c :
       {Case{"libm.so.6", "sin", ""}, Case{"libm.so.6", "no_such_function", "libm.so.6 has no no_such_function"},
        Case{"libno-such-library-here.so.7", "sin", "libno-such-library-here.so.7 could not be loaded: "}}) {
    // When the library cannot be opened the lambda is not run, and the error is the one from
    // opening it; a missing function is reported only after the lambda returns.
    const std::expected<Functions, Error> bound = bind_library<Functions>(
        c.library, [&](FunctionBinder& b, Functions& f) { b.bind("cos", f.cosine).bind(c.second, f.sine); });
    // An empty start marks the case that must succeed; it needs its own branch, as every message
    // starts with an empty string.
    if (c.error_start.empty()) {
      ASSERT_TRUE(bound) << bound.error().message();
      // The library object was local to the call that bound these; the pointers still work because
      // its handle is not closed.
      EXPECT_DOUBLE_EQ(bound->cosine(0.0), 1.0);
      EXPECT_DOUBLE_EQ(bound->sine(0.0), 0.0);
    } else {
      ASSERT_FALSE(bound) << c.library << ", " << c.second;
      EXPECT_TRUE(bound.error().message().starts_with(c.error_start)) << bound.error().message();
    }
  }
}

}  // namespace
}  // namespace base
