// The resources of kvarbunya.exe and kvarbunya-window.exe, read back as Windows reads
// them: the icon, the version from the build and the program's own name, and the
// manifest with per-monitor DPI awareness.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// A program, as the build passes its path (a Unix path: Wine's Z: drive is /).
std::wstring WindowsPath(const std::string& path) {
  std::wstring wide = L"Z:";
  for (const char c : path) wide += c == '/' ? L'\\' : static_cast<wchar_t>(c);
  return wide;
}

// The file's name, as its resources name it.
std::wstring FileName(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return std::wstring(name.begin(), name.end());
}

class Resources : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(GamePath().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot open " << GetParam();
  }
  std::wstring GamePath() const { return WindowsPath(GetParam()); }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // A resource by its type number (14 an icon group, 24 a manifest) and name.
  std::string Resource(LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return std::string(data, SizeofResource(module_, found));
  }
  HMODULE module_ = nullptr;
};

TEST_P(Resources, TheIconHasTheSizesWindowsAsksFor) {
  const std::string group = Resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), 6u) << "no icon";
  // GRPICONDIR: reserved, type 1, count; then 14-byte entries whose first byte is the
  // width (0 for 256).
  const int count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
  std::vector<int> widths;
  for (int i = 0; i < count; ++i) {
    const int width = static_cast<unsigned char>(group[6 + 14 * i]);
    widths.push_back(width == 0 ? 256 : width);
  }
  EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 48, 256}));
}

TEST_P(Resources, TheVersionAndTheNameAreTheBuildsOwn) {
  DWORD ignored = 0;
  const std::wstring path = GamePath();
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), KV_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), KV_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), KV_VERSION_PATCH);
  wchar_t* product = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\041904B0\\ProductName",
                             reinterpret_cast<void**>(&product), &length));
  EXPECT_EQ(std::wstring(product), L"\u041A\u0432\u0430\u0440\u0431\u0443\u043D\u044F");
  wchar_t* file = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\041904B0\\OriginalFilename",
                             reinterpret_cast<void**>(&file), &length));
  EXPECT_EQ(std::wstring(file), FileName(GetParam()));
}

TEST_P(Resources, TheManifestAsksForPerMonitorDpiAndNoElevation) {
  const std::string manifest = Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
  EXPECT_NE(manifest.find("true/pm"), std::string::npos);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, Resources, ::testing::Values(KV_GAME_PATH, KV_WINDOW_PATH),
                         [](const ::testing::TestParamInfo<std::string>& program) {
                           return FileName(program.param) == L"kvarbunya-window.exe" ? "Window" : "Console";
                         });

}  // namespace
